// Connects every event of a receiver and writes down what fired, in order.
#pragma once

#include "gnss/gps_receiver.h"
#include "platform/text/number_format.h"

#include <string>
#include <vector>

namespace gnss::testing {

// Fixes how numbers look in recorded events, so tests compare whole texts. Digits past the
// formatter's precision vanish: 11 degrees 31 minutes, or 11.51666..., reads 11.5166666666667.
inline std::string num(long double v) {
  return platform::text::formatGeneral(v);
}

// The handlers write through a pointer to this object, so it must stay alive, at the same address,
// for as long as the receiver can fire events. A copy would not receive anything; the handlers
// would still fill the original.
struct EventRecorder {
  std::vector<std::string> events;

  // Assigning replaces handlers set earlier, so a test that wants its own handler must set it
  // after construction. Without values most entries shrink to the bare event name, but satellites,
  // arrivals and waypoints keep their details.
  explicit EventRecorder(TVoskCustomGPSReceiver &r, bool withValues = true) {
    auto add = [this](std::string e) { events.push_back(std::move(e)); };
    r.OnReceive = [add](auto &, std::string_view) { add("Receive"); };
    r.OnNewCommand = [add, withValues](auto &, std::string_view s) {
      add(withValues ? "NewCommand " + std::string(s) : "NewCommand");
    };
    r.OnUnknownCommand = [add, withValues](auto &, std::string_view s) {
      add(withValues ? "UnknownCommand " + std::string(s) : "UnknownCommand");
    };
    r.OnPosition2DChange = [add, withValues](auto &, long double lat, long double lon) {
      add(withValues ? "Position2D " + num(lat) + " " + num(lon) : "Position2D");
    };
    r.OnPosition3DChange = [add, withValues](auto &, long double lat, long double lon,
                                             long double alt) {
      add(withValues ? "Position3D " + num(lat) + " " + num(lon) + " " + num(alt) : "Position3D");
    };
    // The direction is written as the number of its enumerator, after degrees, minutes and
    // seconds.
    auto dms = [](std::int32_t d, std::int32_t m, long double s, TCardinalPoint dir) {
      return std::to_string(d) + " " + std::to_string(m) + " " + num(s) + " " +
             std::to_string(int(dir));
    };
    r.OnLatitudeChange = [add, dms, withValues](auto &, std::int32_t d, std::int32_t m,
                                                long double s, TCardinalPoint dir) {
      add(withValues ? "Latitude " + dms(d, m, s, dir) : "Latitude");
    };
    r.OnLongitudeChange = [add, dms, withValues](auto &, std::int32_t d, std::int32_t m,
                                                 long double s, TCardinalPoint dir) {
      add(withValues ? "Longitude " + dms(d, m, s, dir) : "Longitude");
    };
    r.OnAltitudeChange = [add, withValues](auto &, long double v) {
      add(withValues ? "Altitude " + num(v) : "Altitude");
    };
    r.OnSpeedChange = [add, withValues](auto &, long double v) {
      add(withValues ? "Speed " + num(v) : "Speed");
    };
    r.OnHeadingChange = [add, withValues](auto &, long double v) {
      add(withValues ? "Heading " + num(v) : "Heading");
    };
    r.OnCourseChange = [add, withValues](auto &, long double v) {
      add(withValues ? "Course " + num(v) : "Course");
    };
    r.OnSatelliteReceive = [add](auto &, const TSatellite &s) {
      add("Satellite " + s.FSatelliteType + " " + std::to_string(s.FPseudoRandomCode) + " " +
          std::to_string(s.FElevation) + " " + std::to_string(s.FAzimuth) + " " +
          std::to_string(s.FSignalToNoiseRatio));
    };
    r.OnSatellitesReceive = [add](auto &) { add("Satellites"); };
    // The waypoint may be null and then reads "(none)". The two flags are joined without a blank,
    // circle first: "Arrival (none) 10" means the circle was entered and the perpendicular not
    // passed.
    r.OnArrival = [add](auto &, const TWayPoint *w, bool circle, bool perpendicular) {
      add("Arrival " + (w ? w->FName : std::string("(none)")) + " " + (circle ? "1" : "0") +
          (perpendicular ? "1" : "0"));
    };
    r.OnWayPointReceive = [add](auto &, const TWayPoint &w) { add("WayPoint " + w.FName); };
    r.OnActiveRouteReceive = [add](auto &) { add("ActiveRoute"); };
  }

  // Swapping leaves the recorder empty and still connected, so the next call returns just what
  // fired in between.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
};

// A whole line as a receiver sends it.
inline std::string line(const std::string &sentence) {
  return sentence + "\r\n";
}

} // namespace gnss::testing

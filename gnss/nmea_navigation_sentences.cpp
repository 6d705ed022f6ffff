// Navigation sentences: bearing and distance to a waypoint, recommended
// minimum navigation data, cross-track error, arrival alarm, waypoint
// locations and routes.
#include "gnss/nmea_sentence_decoding.h"
#include "gnss/nmea_text.h"

#include <memory>

namespace gnss::detail {

namespace {
void fireArrival(TVoskCustomGPSReceiver &receiver, std::string_view name, bool circleEntered,
                 bool perpendicularPassed) {
  // The waypoint is looked up only when a handler is set, as the arguments are evaluated before
  // `Fire` runs.
  if (receiver.OnArrival)
    receiver.Fire(receiver.OnArrival, receiver, receiver.WayPoints().GetByName(std::string(name)),
                  circleEntered, perpendicularPassed);
}
} // namespace

bool DecodeBWC(SentenceDecoding &d) {
  TNavigationInfo &nav = d.receiver.GetNavigationInfo();
  FieldCursor &f = d.fields;
  // The five fields are the time and two pairs of coordinate and hemisphere. The single skips
  // further down pass the unit letters behind the bearings and the range.
  f.Skip(5); // time and waypoint position
  ReadDecimalInto(f.Field("0"), nav.FTrueBearingToDestination);
  f.Skip();
  ReadDecimalInto(f.Field("0"), nav.FMagneticBearingToDestination);
  f.Skip();
  ReadDecimalInto(f.Field("-1"), nav.FRangeToDestination);
  f.Skip();
  // The name is copied because the field is only a view into the sentence, while the navigation
  // record outlives it.
  nav.FDestination = std::string(f.FieldToCommaOrStar());
  return true;
}

bool DecodeRMB(SentenceDecoding &d) {
  TNavigationInfo &nav = d.receiver.GetNavigationInfo();
  FieldCursor &f = d.fields;
  f.Skip(); // data status
  ReadDecimalInto(f.Field("0"), nav.FCrossTrackError);
  // XTE writes the same cross-track error and steering direction, so the later of the two
  // sentences decides them.
  nav.FDirectionToSteer = ReadDirectionToSteer(f.Field());
  nav.FOrigin = std::string(f.Field());
  std::string_view destination = f.Field();
  nav.FDestination = std::string(destination);
  f.Skip(4); // destination position
  ReadDecimalInto(f.Field("-1"), nav.FRangeToDestination);
  ReadDecimalInto(f.Field("0"), nav.FTrueBearingToDestination);
  ReadDecimalInto(f.Field("0"), nav.FVelocityTowardsDestination);
  // RMB has a single arrival field, so "A" is reported as both circle entered and perpendicular
  // passed. The check comes last, so the handler already finds the new range, bearing and velocity
  // in the navigation record.
  if (EqualsUpperCased(f.FieldToCommaOrStar(), "A"))
    fireArrival(d.receiver, destination, true, true);
  return true;
}

bool DecodeXTE(SentenceDecoding &d) {
  TNavigationInfo &nav = d.receiver.GetNavigationInfo();
  FieldCursor &f = d.fields;
  f.Skip(2); // status fields
  ReadDecimalInto(f.Field("0"), nav.FCrossTrackError);
  nav.FDirectionToSteer = ReadDirectionToSteer(f.Field());
  return true;
}

bool DecodeAAM(SentenceDecoding &d) {
  TNavigationInfo &nav = d.receiver.GetNavigationInfo();
  FieldCursor &f = d.fields;
  bool circleEntered = EqualsUpperCased(f.Field(), "A");
  bool perpendicularPassed = EqualsUpperCased(f.Field(), "A");
  std::string_view radius = f.Field();
  // An empty radius gives -1 and an unreadable one 0, so a missing value can be told from a bad
  // one; "0.5" gives 0.5.
  nav.FArrivalCircleRadius = radius.empty() ? -1 : ReadDecimalField(radius).value_or(0);
  f.Skip(); // unit
  std::string_view name = f.FieldToCommaOrStar();
  // One "A" is enough, and the handler gets both flags to tell the cases apart. The arrival event
  // fires during decoding, so it comes before `OnNewCommand`.
  if (circleEntered || perpendicularPassed)
    fireArrival(d.receiver, name, circleEntered, perpendicularPassed);
  return true;
}

bool DecodeWPL(SentenceDecoding &d) {
  FieldCursor &f = d.fields;
  // The waypoint is built completely before the list sees it, so an early return or an exception
  // leaves the list untouched.
  auto waypoint = std::make_unique<TWayPoint>();
  // A rejected coordinate (a minute of 75) raises out of the setters and ends
  // the sentence; the waypoint is freed on the way.
  auto latitude = ExtractCoord(f.Field());
  // Returning false here also suppresses `OnNewCommand` for the sentence.
  if (!latitude) return false;
  waypoint->SetLatDeg(latitude->Degree);
  waypoint->SetLatMin(latitude->Minute);
  waypoint->SetLatSec(latitude->Second);
  std::string_view north = f.Field();
  // Without a hemisphere the new waypoint keeps the direction it was created with; any letter but
  // "N" means south.
  if (!north.empty()) waypoint->SetLatDir(EqualsUpperCased(north, "N") ? cpNorth : cpSouth);
  auto longitude = ExtractCoord(f.Field());
  if (!longitude) return false;
  waypoint->SetLongDeg(longitude->Degree);
  waypoint->SetLongMin(longitude->Minute);
  waypoint->SetLongSec(longitude->Second);
  std::string_view east = f.Field();
  if (!east.empty()) waypoint->SetLongDir(EqualsUpperCased(east, "E") ? cpEast : cpWest);
  std::string_view name = f.FieldToCommaOrStar();
  // A name of blanks only is refused, as waypoints are looked up by name. The trimming serves this
  // test alone: the name is stored with its blanks.
  if (TrimBlanksAndControls(name).empty()) return false;
  waypoint->FName = std::string(name);
  TVoskCustomGPSReceiver &receiver = d.receiver;
  TWayPoints &list = receiver.WayPoints();
  // From here on `waypoint` no longer frees the object; it is handed to the list.
  TWayPoint *stored = waypoint.release();
  int index = list.Add(stored);
  // The event fires only when the returned index is the last one: with three entries after the
  // call, index 2. For another index `stored` is not touched again.
  if (index == list.Count() - 1) receiver.Fire(receiver.OnWayPointReceive, receiver, *stored);
  return true;
}

bool DecodeRTE(SentenceDecoding &d) {
  TRoute &route = d.receiver.ActiveRoute();
  FieldCursor &f = d.fields;
  std::string_view messageCount = f.Field("0");
  std::string_view messageNumber = f.Field("0");
  std::optional<std::int32_t> number = ReadInteger(messageNumber);
  // Without a usable message number the collected names are dropped, and no event follows.
  if (!number || *number == 0) {
    route.FWayPoints.clear();
    return false;
  }
  // Later messages append to the names already collected, so a route spread over several sentences
  // adds up in the order they arrive.
  if (*number == 1) route.FWayPoints.clear(); // a new route begins
  f.Skip();                                   // complete or working route
  route.FName = std::string(f.Field("0"));
  std::string_view rest = f.Rest();
  std::size_t star = rest.find('*');
  // The names are read only up to the checksum star; a sentence without one adds no names.
  if (star != std::string_view::npos) {
    std::string_view names = rest.substr(0, star);
    std::size_t start = 0;
    // For "A,B" the start moves from 0 to 2 to 4 and the loop ends past the size of 3. Each pass
    // moves beyond a comma or the end, so it always finishes; empty names between commas are
    // skipped.
    while (start <= names.size()) {
      std::size_t comma = names.find(',', start);
      if (comma == std::string_view::npos) comma = names.size();
      std::string_view name = names.substr(start, comma - start);
      if (!TrimBlanksAndControls(name).empty()) route.FWayPoints.emplace_back(name);
      start = comma + 1;
    }
  }
  TVoskCustomGPSReceiver &receiver = d.receiver;
  // Equal texts mark the last message of the route, so handlers get the event once the names of
  // all its messages were added.
  if (!messageNumber.empty() && messageNumber == messageCount && !route.FWayPoints.empty())
    receiver.Fire(receiver.OnActiveRouteReceive, receiver);
  return true;
}

} // namespace gnss::detail

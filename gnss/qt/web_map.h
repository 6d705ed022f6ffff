// Showing a position in an outside web map, in the system's browser.
#pragma once

#include "gnss/gps_receiver.h"

#include <QUrl>

#include <memory>
#include <string>

namespace gnss {

// Opens an address outside the program; a test answers in its place.
class UrlOpener {
public:
  virtual ~UrlOpener() = default;
  virtual bool Open(const QUrl &address) = 0;
};

// The system's opener (the desktop's handler of web addresses).
std::shared_ptr<UrlOpener> DesktopUrlOpener();

// The map address: the query holds latitude and longitude (percent-encoded,
// whatever the texts hold), then the map's display keys and the zoom.
QUrl GoogleMapsAddress(const std::string &latitude, const std::string &longitude, int zoom);

// Both answer as the shell's open request did: above 32 when the address was
// handed over, 32 or less when not. The second raises "Zoom must be a value
// between 0 and 21." and otherwise shows the receiver's current position.
int ShowOnGoogleMaps(const std::string &latitude, const std::string &longitude, int zoom,
                     UrlOpener &opener);
int ShowOnGoogleMaps(TVoskCustomGPSReceiver &receiver, int zoom, UrlOpener &opener);

} // namespace gnss

// Export of the receiver's waypoints and track as a GPX 1.1 document.
//
// A new file gets the whole document (metadata, the waypoints, one track
// with one segment); an existing GPX file gets one more segment in its track
// (and the waypoints only when it has none yet).
#pragma once

#include "gnss/gps_receiver.h"

#include <string>

namespace gnss {

// Raises EVoskGPSReceiverException: "Invalid GPX file or access denied." for
// an existing file that cannot be read as XML, nests elements more than 256
// deep or holds an element of more than 128 attributes (no GPX document
// comes near either), "Invalid GPX file name or
// access denied." for one whose root is not gpx, and a message naming the
// file when it cannot be written.
void ExportTrackToGpx(TVoskCustomGPSReceiver &receiver, const std::string &fileName);

} // namespace gnss

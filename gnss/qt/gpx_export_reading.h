// The choice of reader for the existing document of a GPX export, for the
// tests and measurements that compare the two; the export itself always
// reads fast where it can.
#pragma once

#include "gnss/gps_receiver.h"

#include <string>

namespace gnss {

enum class GpxReading {
  // The fast reader for the documents it is certain about, Qt's reader for
  // the others: the same output and the same refusals, sooner.
  FastWhereCertain,
  // Qt's reader for every document.
  QtReaderOnly,
};

// ExportTrackToGpx (gpx_export.h) with the existing document read as
// `reading` says.
void ExportTrackToGpx(TVoskCustomGPSReceiver &receiver, const std::string &fileName,
                      GpxReading reading);

} // namespace gnss

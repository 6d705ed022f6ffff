// The program's windows, created in the order the program relies on: the main
// window first (so it becomes the main form), then the datum window (whose
// create step updates the main window's datum names), the precision window,
// the clipboard window, the About window (which names the main window) and
// the sound-velocity table window.
#pragma once

#include "terravix/processing_windows/sound_velocity_window.h"
#include "terravix/windows/datum_window.h"
#include "terravix/windows/geo_form.h"
#include "terravix/windows/small_windows.h"

#include <memory>

namespace terravix {

struct TerravixWindows {
  explicit TerravixWindows(const WindowServices &services);

  std::unique_ptr<TGeoForm> GeoForm;
  // Owned by GeoForm as child windows.
  Tfd *fd;
  TFormUnits *FormUnits;
  Tfc *fc;
  TformAbout *formAbout;
  TfSV *fSV;
};

} // namespace terravix

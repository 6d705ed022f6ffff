/*
 * Creates the main window first and the other five as its children, relying on the declaration
 * order of the members, then attaches them all to it.
 */
#include "terravix/windows/terravix_windows.h"

namespace terravix {

TerravixWindows::TerravixWindows(const WindowServices &services)
    : GeoForm(std::make_unique<TGeoForm>(services)),
      fd(new Tfd(services.messages, services.files, GeoForm.get())),
      FormUnits(new TFormUnits(GeoForm.get())), fc(new Tfc(GeoForm.get())),
      formAbout(new TformAbout(GeoForm.get())),
      fSV(new TfSV(services.messages, services.files, GeoForm.get())) {
  formAbout->openUrl = services.openDocument;
  GeoForm->attach(fd, FormUnits, fc, formAbout, fSV);
}

} // namespace terravix

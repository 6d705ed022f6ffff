// The map fields of the program's windows set as the map tests and the
// map-loop benchmark expect them. No test framework: benchmarks use it too.
#pragma once

#include "sovrana/main/sovrana_windows.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/vessel_shape_window.h"

#include <QCheckBox>
#include <QLineEdit>

#include <utility>

namespace sovrana::testing {

// The fields the map loop, the map commands and the event marks read, set
// as the tests below expect: the local grid is UTM-like on the International
// 1924 ellipsoid (central meridian 27 E, no datum shift), the vessel 2
// circles of 10 and 20 around an arrow 100 long and 10 wide, pens 2 wide, a
// track mark on every tick after the first.
inline void SetMapFields(const SovranaWindows &w) {
  const std::pair<QLineEdit *, const char *> fields[] = {
      {w.FGPS->edSMA, "6378388"},  {w.FGPS->edIF, "0.00336700336700337"},
      {w.FGPS->edPPM, "0"},        {w.FGPS->edRX, "0"},
      {w.FGPS->edRY, "0"},         {w.FGPS->edRZ, "0"},
      {w.FGPS->edSX, "0"},         {w.FGPS->edSY, "0"},
      {w.FGPS->edSZ, "0"},         {w.FGPS->edCM, "27"},
      {w.FGPS->edRL, "0"},         {w.FGPS->edSF, "0.9996"},
      {w.FGPS->edFE, "500000"},    {w.FGPS->edFN, "0"},
      {w.FShape->edAmount, "2"},   {w.FShape->edInterval, "10"},
      {w.FShape->edRadious, "10"}, {w.FShape->edBArrow, "100"},
      {w.FShape->edLArrow, "10"},  {w.Navset->VesselWidth, "2"},
      {w.Navset->TrackWidth, "2"}, {w.Navset->TrackInterval, "0"}};
  for (const auto &[field, text] : fields)
    field->setText(QString::fromUtf8(text));
  w.FGPS->GyroEnabled->setChecked(false);
  w.Navset->cLineOrDot->setChecked(false);
}

} // namespace sovrana::testing

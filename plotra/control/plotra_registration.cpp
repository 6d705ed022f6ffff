/*
 * Fills in the records that describe the control, its property pages and its type library to the
 * registration code. The functions only build values from constants and the library path, and
 * register nothing themselves. The control's record and the type library's carry the same LIBID
 * and version 1.0, which have to stay in step for the class to lead to its library.
 */
#include "plotra/control/plotra_class_ids.h"

#include "plotra/automation/cad_events.h"
#include "plotra/automation/plotra_interface.h"

namespace plotra {

namespace {

// Derives the names from `name`: "LayerSearchPage" gives the ProgID "Vectrel.LayerSearchPage.1",
// the same without ".1" as the version-independent one, and the description "LayerSearchPage
// Class". Fields not set here keep their defaults.
platform::com::ClassRegistration PageRegistration(const CLSID &clsid, const char *name,
                                                  const std::filesystem::path &library) {
  platform::com::ClassRegistration page;
  page.clsid = clsid;
  page.description = std::string(name) + " Class";
  page.libraryPath = library;
  page.progId = std::string("Vectrel.") + name + ".1";
  page.versionIndependentProgId = std::string("Vectrel.") + name;
  return page;
}

} // namespace

std::vector<platform::com::ClassRegistration>
PlotraClassRegistrations(const std::filesystem::path &library) {
  platform::com::ClassRegistration control;
  control.clsid = CLSID_Plotra;
  control.description = "Plotra CAD Control 3.1";
  control.libraryPath = library;
  control.progId = "Plotra.Plotra.1";
  control.versionIndependentProgId = "Plotra.Plotra";
  control.control = true;
  control.insertable = true;
  control.miscStatus = kPlotraMiscStatus;
  // Path and number joined by a comma, as in "/opt/libplotra.so, 210".
  control.toolboxBitmap = library.string() + ", 210";
  control.typeLibrary = LIBID_VECTRELLib;
  control.version = "1.0";
  return {control,
          PageRegistration(CLSID_LayerActionPage, "LayerActionPage", library),
          PageRegistration(CLSID_BrushPage, "LayerBrushPage", library),
          PageRegistration(CLSID_LayerSearchPage, "LayerSearchPage", library),
          PageRegistration(CLSID_ShapeGeneralPage, "ShapeGeneralPage", library),
          PageRegistration(CLSID_ShapePointPage, "ShapePointPage", library)};
}

platform::com::TypeLibraryRegistration
PlotraTypeLibraryRegistration(const std::filesystem::path &library) {
  platform::com::TypeLibraryRegistration typeLibrary;
  typeLibrary.libid = LIBID_VECTRELLib;
  typeLibrary.version = "1.0";
  typeLibrary.description = "Plotra CAD Control 4.0";
  typeLibrary.libraryPath = library;
  typeLibrary.interfaces = {{IID_IPlotra, "IPlotra"}, {DIID_CADEvents, "_CADEvents"}};
  return typeLibrary;
}

} // namespace plotra

#pragma once
// The fixed identifiers of the drawing control, its type library and its
// property pages, and what registration writes for them.

#include "platform/com/guid.h"
#include "platform/com/registration.h"

#include <filesystem>
#include <vector>

inline constexpr CLSID CLSID_Plotra =
    platform::com::ParseGuid("{7C654ADE-493C-4372-8BCD-8370FFAE3E1C}");
inline constexpr GUID LIBID_VECTRELLib =
    platform::com::ParseGuid("{0596F8A6-73D4-4700-916D-C05A8883C373}");
inline constexpr CLSID CLSID_LayerActionPage =
    platform::com::ParseGuid("{217B94D0-CBEE-40F8-9445-D2B39F9DE9DD}");
inline constexpr CLSID CLSID_BrushPage =
    platform::com::ParseGuid("{A8F2ADA3-907A-475F-A1D9-40B1B5FE7A7E}");
inline constexpr CLSID CLSID_LayerSearchPage =
    platform::com::ParseGuid("{96CF1A64-600B-45B8-8876-68BB5FE54399}");
inline constexpr CLSID CLSID_ShapeGeneralPage =
    platform::com::ParseGuid("{E9060B43-C421-4A88-BCDE-D05F8A2C42C3}");
inline constexpr CLSID CLSID_ShapePointPage =
    platform::com::ParseGuid("{C84EA893-6425-4AD9-BC27-D8BA5A79B467}");

// The standard colour property page that BackColor is edited on.
inline constexpr CLSID CLSID_StockColorPage =
    platform::com::ParseGuid("{7EBDAAE1-8120-11CF-899F-00AA00688B10}");

namespace plotra {

// OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT |
// ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST, for every aspect.
inline constexpr DWORD kPlotraMiscStatus = 0x20191;

// The control and its five property pages, as libplotra.so at `library`
// (an absolute path) registers them, control first.
std::vector<platform::com::ClassRegistration>
PlotraClassRegistrations(const std::filesystem::path &library);

// The type library with the control's two interfaces.
platform::com::TypeLibraryRegistration
PlotraTypeLibraryRegistration(const std::filesystem::path &library);

} // namespace plotra

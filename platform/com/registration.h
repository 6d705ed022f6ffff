// Registering the classes of an in-process server in the registration file
// (registry_file.h): what a server's DllRegisterServer and
// DllUnregisterServer write and remove.
//
// For a class the keys are those of a control's registry script:
//   <ProgID>                       @ = description
//   <ProgID>\CLSID                 @ = {clsid}
//   <ProgID>\Insertable            (insertable classes)
//   <VersionIndependentProgID>     @ = description
//   <VersionIndependentProgID>\CLSID, \CurVer (@ = ProgID)
//   CLSID\{clsid}                  @ = description
//   CLSID\{clsid}\ProgID, \VersionIndependentProgID, \Programmable,
//     \InprocServer32 (@ = library path, "ThreadingModel"), \Control,
//     \Insertable, \ToolboxBitmap32, \MiscStatus (@ = "0") with \MiscStatus\1
//     (@ = the status for DVASPECT_CONTENT), \TypeLib, \Version
// and for a type library:
//   TypeLib\{libid}\<version>      @ = description
//   TypeLib\{libid}\<version>\0\linux   @ = library path
//   TypeLib\{libid}\<version>\FLAGS     @ = "0", \HELPDIR
//   Interface\{iid}                @ = interface name
//   Interface\{iid}\TypeLib        @ = {libid}, "Version" = version
#pragma once

#include "platform/com/guid.h"
#include "platform/com/registry_file.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::com {

struct ClassRegistration {
  CLSID clsid{};
  std::string description;
  std::filesystem::path libraryPath; // absolute
  std::string threadingModel = "Apartment";
  std::string progId;                   // "Vendor.Class.1"; empty: none
  std::string versionIndependentProgId; // "Vendor.Class"; empty: none
  bool programmable = true;
  bool control = false;
  bool insertable = false;
  std::optional<DWORD> miscStatus;
  std::string toolboxBitmap; // "<library path>, <resource>"; empty: none
  std::optional<GUID> typeLibrary;
  std::string version; // of the type library; empty: none
};

struct InterfaceRegistration {
  IID iid{};
  std::string name;
};

struct TypeLibraryRegistration {
  GUID libid{};
  std::string version = "1.0";
  std::string description;
  std::filesystem::path libraryPath; // absolute
  std::string helpFolder;            // empty: none
  std::vector<InterfaceRegistration> interfaces;
};

// Adds a class, replacing what was registered under its class identifier
// before. Throws std::invalid_argument for a relative library path, a
// ProgID that is not letters, digits and dots (at most 39, not starting
// with a digit, not "CLSID", "TypeLib" or "Interface") and control
// characters in any text.
void AddClass(RegistryTree &tree, const ClassRegistration &registration);

// Removes a class: its CLSID key, and its ProgIDs when they still name it
// (a ProgID that another class has taken over since is left alone).
void RemoveClass(RegistryTree &tree, const ClassRegistration &registration);

void AddTypeLibrary(RegistryTree &tree, const TypeLibraryRegistration &registration);
// Removes the version of the type library (the library's key when no other
// version is left) and the interfaces that name it.
void RemoveTypeLibrary(RegistryTree &tree, const TypeLibraryRegistration &registration);

// Registers (or removes) a server's classes and type library in one change
// of the registration file (UpdateRegistrationFile). SELFREG_E_CLASS for an
// invalid registration (the file is left alone), otherwise the results of
// UpdateRegistrationFile; the reason in `error`.
HRESULT RegisterServer(const std::filesystem::path &file,
                       std::span<const ClassRegistration> classes,
                       const TypeLibraryRegistration *typeLibrary, std::string *error = nullptr);
HRESULT UnregisterServer(const std::filesystem::path &file,
                         std::span<const ClassRegistration> classes,
                         const TypeLibraryRegistration *typeLibrary, std::string *error = nullptr);

} // namespace platform::com

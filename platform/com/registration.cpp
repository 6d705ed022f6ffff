/*
 * Writes and removes the registry keys of COM classes and type libraries in a tree held in memory.
 * RegisterServer and UnregisterServer apply a whole server's entries through Change, which runs
 * them inside one UpdateRegistrationFile call, so either all of them reach the file or none do.
 * Bad input is reported by exception in the tree functions and becomes an HRESULT and a text in
 * Change. Removal first checks that shared names still point at the class or library being
 * removed.
 */
#include "platform/com/registration.h"

#include <stdexcept>

namespace platform::com {

namespace {

bool EqualsNoCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// A ProgID becomes a top-level key, so it must not hold a backslash or match one of the fixed
// top-level keys in any case. "Vendor.Class.1" passes; "1Vendor", "Vendor_Class" and "clsid" are
// refused.
void CheckProgId(const std::string &progId) {
  bool ok = !progId.empty() && progId.size() <= 39 && !(progId[0] >= '0' && progId[0] <= '9');
  for (char c : progId)
    ok = ok &&
         ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.');
  // The top-level keys of classes, type libraries and interfaces are no ProgIDs.
  for (const char *reserved : {"CLSID", "TypeLib", "Interface"})
    ok = ok && !EqualsNoCase(progId, reserved);
  if (!ok) throw std::invalid_argument("invalid ProgID \"" + progId + "\"");
}

void CheckLibraryPath(const std::filesystem::path &path) {
  if (!path.is_absolute())
    throw std::invalid_argument("the library path \"" + path.string() + "\" is not absolute");
}

// Another class may have registered the same ProgID since, so the key goes only if its CLSID value
// still names this class. The comparison ignores case because the file may spell the hex digits
// either way.
void RemoveProgIdIfOurs(RegistryTree &tree, const std::string &progId, const std::string &clsid) {
  if (progId.empty()) return;
  const std::string *named = tree.Value(progId + "\\CLSID");
  if (named != nullptr && EqualsNoCase(*named, clsid)) tree.RemoveTree(progId);
}

// The exception is caught inside the callback so that it yields SELFREG_E_CLASS; left to
// UpdateRegistrationFile, it would come back as E_INVALIDARG. The failing result also keeps the
// changed tree from being written. Running out of memory is not caught here and is handled by
// UpdateRegistrationFile.
HRESULT Change(const std::filesystem::path &file, std::string *error,
               const std::function<void(RegistryTree &)> &change) {
  return UpdateRegistrationFile(
      file,
      [&](RegistryTree &tree) {
        try {
          change(tree);
        } catch (const std::invalid_argument &e) {
          if (error) *error = e.what();
          return SELFREG_E_CLASS;
        }
        return S_OK;
      },
      error);
}

} // namespace

// Paths and ProgIDs are checked before the tree is touched, but SetValue can still throw on a
// control character halfway through. A caller using the tree directly should then discard it, as
// UpdateRegistrationFile does.
void AddClass(RegistryTree &tree, const ClassRegistration &r) {
  CheckLibraryPath(r.libraryPath);
  if (!r.progId.empty()) CheckProgId(r.progId);
  if (!r.versionIndependentProgId.empty()) CheckProgId(r.versionIndependentProgId);
  const std::string clsid = GuidToString(r.clsid);
  const std::string key = "CLSID\\" + clsid;
  // Clearing the old key first drops subkeys that this registration no longer has, such as Control
  // or TypeLib, which the optional writes below would leave in place.
  tree.RemoveTree(key);
  tree.SetValue(key, "", r.description);
  if (!r.progId.empty()) {
    tree.SetValue(r.progId, "", r.description);
    tree.SetValue(r.progId + "\\CLSID", "", clsid);
    if (r.insertable) tree.CreateKey(r.progId + "\\Insertable");
    tree.SetValue(key + "\\ProgID", "", r.progId);
  }
  if (!r.versionIndependentProgId.empty()) {
    const std::string &vi = r.versionIndependentProgId;
    tree.SetValue(vi, "", r.description);
    tree.SetValue(vi + "\\CLSID", "", clsid);
    // CurVer leads from the name without a version to the current ProgID, so it is written only
    // when there is one.
    if (!r.progId.empty()) tree.SetValue(vi + "\\CurVer", "", r.progId);
    tree.SetValue(key + "\\VersionIndependentProgID", "", vi);
  }
  if (r.programmable) tree.CreateKey(key + "\\Programmable");
  tree.SetValue(key + "\\InprocServer32", "", r.libraryPath.string());
  tree.SetValue(key + "\\InprocServer32", "ThreadingModel", r.threadingModel);
  if (r.control) tree.CreateKey(key + "\\Control");
  if (r.insertable) tree.CreateKey(key + "\\Insertable");
  if (!r.toolboxBitmap.empty()) tree.SetValue(key + "\\ToolboxBitmap32", "", r.toolboxBitmap);
  // An unset status writes no key at all, while a status of 0 is written as "0".
  if (r.miscStatus) {
    tree.SetValue(key + "\\MiscStatus", "", "0");
    tree.SetValue(key + "\\MiscStatus\\1", "", std::to_string(*r.miscStatus));
  }
  if (r.typeLibrary) tree.SetValue(key + "\\TypeLib", "", GuidToString(*r.typeLibrary));
  if (!r.version.empty()) tree.SetValue(key + "\\Version", "", r.version);
}

void RemoveClass(RegistryTree &tree, const ClassRegistration &r) {
  const std::string clsid = GuidToString(r.clsid);
  tree.RemoveTree("CLSID\\" + clsid);
  RemoveProgIdIfOurs(tree, r.progId, clsid);
  RemoveProgIdIfOurs(tree, r.versionIndependentProgId, clsid);
}

void AddTypeLibrary(RegistryTree &tree, const TypeLibraryRegistration &r) {
  CheckLibraryPath(r.libraryPath);
  // The version is one part of the key path. A backslash in it would add a level, and Subkeys
  // would then no longer list the version as one name.
  if (r.version.empty() || r.version.find('\\') != std::string::npos)
    throw std::invalid_argument("invalid type library version \"" + r.version + "\"");
  const std::string libid = GuidToString(r.libid);
  const std::string key = "TypeLib\\" + libid + "\\" + r.version;
  tree.RemoveTree(key);
  tree.SetValue(key, "", r.description);
  tree.SetValue(key + "\\0\\linux", "", r.libraryPath.string());
  tree.SetValue(key + "\\FLAGS", "", "0");
  if (!r.helpFolder.empty()) tree.SetValue(key + "\\HELPDIR", "", r.helpFolder);
  for (const InterfaceRegistration &i : r.interfaces) {
    const std::string ikey = "Interface\\" + GuidToString(i.iid);
    tree.RemoveTree(ikey);
    tree.SetValue(ikey, "", i.name);
    tree.SetValue(ikey + "\\TypeLib", "", libid);
    tree.SetValue(ikey + "\\TypeLib", "Version", r.version);
  }
}

void RemoveTypeLibrary(RegistryTree &tree, const TypeLibraryRegistration &r) {
  const std::string libid = GuidToString(r.libid);
  tree.RemoveTree("TypeLib\\" + libid + "\\" + r.version);
  // Tested after this version is gone: with "1.0" and "2.0" registered, removing "1.0" leaves one
  // subkey and the library's key stays.
  if (tree.Subkeys("TypeLib\\" + libid).empty()) tree.RemoveTree("TypeLib\\" + libid);
  for (const InterfaceRegistration &i : r.interfaces) {
    const std::string ikey = "Interface\\" + GuidToString(i.iid);
    // An interface that another type library has since registered names a different libid and is
    // kept.
    const std::string *named = tree.Value(ikey + "\\TypeLib");
    if (named != nullptr && EqualsNoCase(*named, libid)) tree.RemoveTree(ikey);
  }
}

// Classes go in first, then the type library. An invalid entry anywhere in the list stops the
// change, and the file keeps its old content.
HRESULT RegisterServer(const std::filesystem::path &file,
                       std::span<const ClassRegistration> classes,
                       const TypeLibraryRegistration *typeLibrary, std::string *error) {
  return Change(file, error, [&](RegistryTree &tree) {
    for (const ClassRegistration &r : classes)
      AddClass(tree, r);
    if (typeLibrary != nullptr) AddTypeLibrary(tree, *typeLibrary);
  });
}

HRESULT UnregisterServer(const std::filesystem::path &file,
                         std::span<const ClassRegistration> classes,
                         const TypeLibraryRegistration *typeLibrary, std::string *error) {
  return Change(file, error, [&](RegistryTree &tree) {
    for (const ClassRegistration &r : classes)
      RemoveClass(tree, r);
    if (typeLibrary != nullptr) RemoveTypeLibrary(tree, *typeLibrary);
  });
}

} // namespace platform::com

/*
 * Keeps named variants in a vector searched from the front, so entries stay in the order they were
 * first set. COM callers come in through Read and Write, which turn results and exceptions into
 * HRESULTs; Write goes through Set, and Read through Find. Both paths share one name comparison
 * that folds ASCII letters only, so a name has at most one entry.
 */
#include "platform/com/property_bag.h"

#include <new>
#include <stdexcept>

namespace platform::com {

namespace {

char16_t Lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

} // namespace

// The pointer aims into the list, so a later Set or Remove can invalidate it.
const VARIANT *PropertyBag::Find(std::u16string_view name) const {
  for (const auto &[key, value] : entries_)
    if (SameName(key, name)) return &value;
  return nullptr;
}

// The copy is made before the list is touched, so a value that cannot be copied leaves the old
// entry as it was. Setting "gridon" after "GridOn" replaces the value but keeps the first spelling
// and position.
void PropertyBag::Set(std::u16string_view name, const VARIANT &value) {
  Variant copy;
  const HRESULT hr = VariantCopyInd(&copy, &value);
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  if (FAILED(hr)) throw std::invalid_argument("value of unsupported type");
  for (auto &[key, stored] : entries_)
    if (SameName(key, name)) {
      stored = std::move(copy);
      return;
    }
  entries_.emplace_back(std::u16string(name), std::move(copy));
}

bool PropertyBag::Remove(std::u16string_view name) {
  return std::erase_if(entries_, [&](const auto &e) { return SameName(e.first, name); }) > 0;
}

HRESULT PropertyBag::Read(LPCOLESTR pszPropName, VARIANT *pVar, IErrorLog *pErrorLog) {
  if (pszPropName == nullptr || pVar == nullptr) return E_POINTER;
  const VARIANT *stored = Find(pszPropName);
  if (stored == nullptr) return E_INVALIDARG;
  const VARTYPE wanted = pVar->vt;
  // The conversion goes into a local variant, so *pVar is still unchanged when it fails.
  Variant value;
  HRESULT hr = wanted == VT_EMPTY ? VariantCopy(&value, stored)
                                  : VariantChangeType(&value, stored, 0, wanted);
  if (FAILED(hr)) {
    if (pErrorLog != nullptr) {
      EXCEPINFO info{};
      info.scode = hr;
      info.bstrSource = SysAllocString(pszPropName);
      pErrorLog->AddError(pszPropName, &info);
      ClearExcepInfo(&info);
    }
    return E_FAIL;
  }
  // The caller's variant only names the type wanted: it holds nothing.
  value.Detach(pVar);
  return S_OK;
}

HRESULT PropertyBag::Write(LPCOLESTR pszPropName, VARIANT *pVar) {
  if (pszPropName == nullptr || pVar == nullptr) return E_POINTER;
  try {
    Set(pszPropName, *pVar);
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  } catch (const std::invalid_argument &) {
    return DISP_E_BADVARTYPE;
  }
  return S_OK;
}

} // namespace platform::com

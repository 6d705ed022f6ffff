// IPropertyBag: named values that an object saves its properties into
// (IPersistPropertyBag), and the host's bag over a list of names and values.
#pragma once

#include "platform/com/com_object.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where a bag reports the properties it could not read.
struct IErrorLog : IUnknown {
  virtual HRESULT AddError(LPCOLESTR pszPropName, EXCEPINFO *pExcepInfo) = 0;
};

struct IPropertyBag : IUnknown {
  // Reads a property into *pVar. The caller sets pVar->vt to the type it
  // wants (VT_EMPTY: any) and owns the value afterwards.
  virtual HRESULT Read(LPCOLESTR pszPropName, VARIANT *pVar, IErrorLog *pErrorLog) = 0;
  virtual HRESULT Write(LPCOLESTR pszPropName, VARIANT *pVar) = 0;
};

inline constexpr IID IID_IErrorLog =
    platform::com::ParseGuid("{3127CA40-446E-11CE-8135-00AA004BB851}");
inline constexpr IID IID_IPropertyBag =
    platform::com::ParseGuid("{55272A00-42CB-11CE-8135-00AA004BB851}");
DECLARE_COM_INTERFACE(IErrorLog, IUnknown, IID_IErrorLog)
DECLARE_COM_INTERFACE(IPropertyBag, IUnknown, IID_IPropertyBag)

namespace platform::com {

// A property bag over a list of names and values, in the order they were
// first written. Names compare without regard to ASCII case. Read:
//   E_INVALIDARG  the bag has no such property (nothing is logged);
//   E_FAIL        the value does not convert to the type asked for (wrong-
//                 typed data); the error log, when given, receives the name
//                 and an EXCEPINFO whose scode is the conversion's error;
//   E_POINTER     null name or variant.
// Write stores a copy (a VT_BYREF value as the value it points at).
class PropertyBag final : public ComObject<IPropertyBag> {
public:
  HRESULT Read(LPCOLESTR pszPropName, VARIANT *pVar, IErrorLog *pErrorLog) override;
  HRESULT Write(LPCOLESTR pszPropName, VARIANT *pVar) override;

  // The host's direct access.
  void Set(std::u16string_view name, const VARIANT &value);
  const VARIANT *Find(std::u16string_view name) const;
  bool Remove(std::u16string_view name);
  const std::vector<std::pair<std::u16string, Variant>> &Entries() const noexcept {
    return entries_;
  }

private:
  std::vector<std::pair<std::u16string, Variant>> entries_;
};

} // namespace platform::com

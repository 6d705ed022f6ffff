// Helpers shared by the COM tests: readable VARIANT values and a check of
// equality by type and value.
#pragma once

#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace platform::com::testing {

// A variant of the given type holding an integer value.
inline Variant IntegerOf(VARTYPE vt, long long value) {
  Variant v;
  v.vt = vt;
  v.llVal = 0;
  switch (vt) {
  case VT_I1:
  case VT_UI1:
    v.bVal = BYTE(value);
    break;
  case VT_I2:
  case VT_UI2:
  case VT_BOOL:
    v.iVal = SHORT(value);
    break;
  case VT_I8:
  case VT_UI8:
    v.llVal = value;
    break;
  default:
    v.lVal = LONG(value);
    break;
  }
  return v;
}

inline Variant Text(std::u16string_view text) {
  return Variant(text);
}

// "VT_I4 42", "VT_BSTR "x"": for failure messages.
inline std::string Describe(const VARIANT &v) {
  Variant text;
  std::string shown = "?";
  if (v.vt == VT_BSTR)
    shown = "\"" + BstrToUtf8(v.bstrVal) + "\"";
  else if (SUCCEEDED(VariantChangeType(&text, &v, VARIANT_ALPHABOOL, VT_BSTR)))
    shown = BstrToUtf8(text.bstrVal);
  return "vt " + std::to_string(v.vt) + " " + shown;
}

inline ::testing::AssertionResult SameVariant(const VARIANT &a, const VARIANT &b) {
  bool same = a.vt == b.vt;
  if (same) {
    switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
      break;
    case VT_BSTR:
      same = BstrView(a.bstrVal) == BstrView(b.bstrVal);
      break;
    case VT_R8:
      same = a.dblVal == b.dblVal || (std::isnan(a.dblVal) && std::isnan(b.dblVal));
      break;
    case VT_R4:
      same = a.fltVal == b.fltVal;
      break;
    case VT_I1:
    case VT_UI1:
      same = a.bVal == b.bVal;
      break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      same = a.iVal == b.iVal;
      break;
    case VT_I8:
    case VT_UI8:
      same = a.llVal == b.llVal;
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      same = a.punkVal == b.punkVal;
      break;
    default:
      same = a.lVal == b.lVal;
      break;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Describe(a) << " differs from " << Describe(b);
}

inline std::string Hex(HRESULT hr) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", unsigned(hr));
  return buffer;
}

} // namespace platform::com::testing

// The bytes a value of a fixed-size automation type takes: the same as an
// array element, in a stream and behind a VT_BYREF pointer, so the array,
// the stream format and the variant copy share this one table.
#pragma once

#include "platform/com/variant.h"

#include <cstddef>

namespace platform::com {

// Bytes of a value of the integer, real, VT_BOOL and VT_ERROR types; 0 for
// every other type (VT_EMPTY, VT_NULL, strings, interfaces, VT_VARIANT, the
// types no operation accepts, and any type with a modifier).
constexpr std::size_t FixedValueSize(VARTYPE vt) {
  switch (vt) {
  case VT_I1:
  case VT_UI1:
    return 1;
  case VT_I2:
  case VT_UI2:
  case VT_BOOL:
    return 2;
  case VT_I4:
  case VT_UI4:
  case VT_INT:
  case VT_UINT:
  case VT_R4:
  case VT_ERROR:
    return 4;
  case VT_I8:
  case VT_UI8:
  case VT_R8:
    return 8;
  default:
    return 0;
  }
}

} // namespace platform::com

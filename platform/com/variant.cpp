/*
 * Implements clearing and copying of VARIANTs and the Variant class that owns one.
 * IsValidVariantType guards the C functions, so a type the library does not handle is refused
 * before its payload is touched. VariantCopy and VariantCopyInd both duplicate through CopyInto,
 * which expects a destination that owns nothing, and release old values through VariantClear.
 * Variant builds its copying and assignment on these functions, and its Get overloads on
 * VariantChangeType. A by-reference variant never owns what it points to.
 */
#include "platform/com/variant.h"

#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"
#include "platform/com/value_size.h"

#include <cstring>
#include <new>

namespace {

bool IsScalarType(VARTYPE vt) {
  switch (vt) {
  case VT_EMPTY:
  case VT_NULL:
  case VT_I1:
  case VT_I2:
  case VT_I4:
  case VT_I8:
  case VT_UI1:
  case VT_UI2:
  case VT_UI4:
  case VT_UI8:
  case VT_INT:
  case VT_UINT:
  case VT_R4:
  case VT_R8:
  case VT_BOOL:
  case VT_ERROR:
  case VT_BSTR:
  case VT_DISPATCH:
  case VT_UNKNOWN:
    return true;
  default:
    return false;
  }
}

// Bytes of the value of a scalar type other than VT_EMPTY and VT_NULL: a
// fixed-size value, or the pointer of a string or an interface.
std::size_t ValueSize(VARTYPE vt) {
  // A size of 0 means the type has no fixed-size value. For the scalar types left over, that is a
  // string or interface pointer, 8 bytes on a 64-bit system.
  const std::size_t size = platform::com::FixedValueSize(vt);
  return size > 0 ? size : sizeof(void *);
}

bool IsArrayElementType(VARTYPE vt) {
  return (IsScalarType(vt) && vt != VT_EMPTY && vt != VT_NULL) || vt == VT_VARIANT;
}

} // namespace

namespace platform::com::detail {

// Whether a VARIANT of this type is one this library handles.
bool IsValidVariantType(VARTYPE vt) {
  // The type is split into its base and its modifier bits, because the modifiers decide which
  // bases are allowed. VT_VARIANT, for example, is valid behind a reference or as an array element
  // but not alone.
  const VARTYPE base = vt & VT_TYPEMASK;
  const VARTYPE modifiers = vt & ~VT_TYPEMASK;
  switch (modifiers) {
  case 0:
    return IsScalarType(base);
  case VT_BYREF:
    return (IsScalarType(base) && base != VT_EMPTY && base != VT_NULL) || base == VT_VARIANT;
  case VT_ARRAY:
  case VT_ARRAY | VT_BYREF:
    return IsArrayElementType(base);
  default:
    return false;
  }
}

} // namespace platform::com::detail

using platform::com::detail::IsValidVariantType;

void VariantInit(VARIANTARG *variant) {
  if (variant != nullptr) std::memset(static_cast<void *>(variant), 0, sizeof(VARIANT));
}

// Frees what the variant owns and leaves it VT_EMPTY. On failure the variant is unchanged, so a
// locked array stays reachable and can be cleared later.
HRESULT VariantClear(VARIANTARG *variant) {
  if (variant == nullptr) return E_INVALIDARG;
  if (!IsValidVariantType(variant->vt)) return DISP_E_BADVARTYPE;
  // Referenced storage belongs to someone else, so for a reference only the variant itself is
  // reset.
  if ((variant->vt & VT_BYREF) == 0) {
    if (variant->vt & VT_ARRAY) {
      const HRESULT hr = SafeArrayDestroy(variant->parray);
      if (FAILED(hr)) return hr;
    } else if (variant->vt == VT_BSTR) {
      SysFreeString(variant->bstrVal);
    } else if (variant->vt == VT_DISPATCH || variant->vt == VT_UNKNOWN) {
      if (variant->punkVal) variant->punkVal->Release();
    }
  }
  VariantInit(variant);
  return S_OK;
}

namespace {

// Copies into `dest`, which holds nothing.
HRESULT CopyInto(VARIANT *dest, const VARIANT *src) {
  *dest = *src;
  if (src->vt & VT_BYREF) return S_OK;
  if (src->vt & VT_ARRAY) {
    // The structure copy above made both variants point at one array. The pointer is dropped first
    // so that a failed copy cannot leave it shared.
    dest->parray = nullptr;
    if (src->parray == nullptr) return S_OK;
    const HRESULT hr = SafeArrayCopy(src->parray, &dest->parray);
    if (FAILED(hr)) VariantInit(dest);
    return hr;
  }
  if (src->vt == VT_BSTR && src->bstrVal != nullptr) {
    // Copying by byte length keeps embedded NULs, and an odd final byte if there is one.
    dest->bstrVal = SysAllocStringByteLen(reinterpret_cast<const char *>(src->bstrVal),
                                          SysStringByteLen(src->bstrVal));
    if (dest->bstrVal == nullptr) {
      VariantInit(dest);
      return E_OUTOFMEMORY;
    }
  } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal != nullptr) {
    src->punkVal->AddRef();
  }
  return S_OK;
}

} // namespace

HRESULT VariantCopy(VARIANTARG *dest, const VARIANTARG *src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  // Clearing the destination would destroy the source when they are the same variant.
  if (dest == src) return S_OK;
  // The source type is checked before the destination is cleared, so a refused type leaves the old
  // value in place. If the copying itself fails later, the destination is already empty.
  if (!IsValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  return CopyInto(dest, src);
}

HRESULT VariantCopyInd(VARIANT *dest, const VARIANTARG *src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (!IsValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
  if ((src->vt & VT_BYREF) == 0) return VariantCopy(dest, src);
  // The referenced value as a plain variant (nothing owned yet).
  VARIANT value;
  VariantInit(&value);
  const VARTYPE base = src->vt & ~VT_BYREF;
  if (src->byref == nullptr) return E_INVALIDARG;
  if (base == VT_VARIANT) {
    // This is a shallow copy that still shares the string, array or interface of the original, so
    // `value` must never be cleared.
    value = *src->pvarVal;
    if (value.vt & VT_BYREF) return E_INVALIDARG; // a reference to a reference
    if (!IsValidVariantType(value.vt)) return DISP_E_BADVARTYPE;
  } else {
    value.vt = base;
    if (base & VT_ARRAY) {
      value.parray = *src->pparray;
    } else {
      // Only the bytes of the referenced type are read, 2 for VT_I2 for example. The rest of the
      // union stays zero from VariantInit.
      std::memcpy(&value.llVal, src->byref, ValueSize(base));
    }
  }
  VARIANT copy;
  // The copy is finished before the destination is cleared, because the destination may be the
  // source or may own the referenced value.
  HRESULT hr = CopyInto(&copy, &value);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    // The destination could not be cleared and keeps its value, so the new copy is released
    // instead of leaking.
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

// The locale is ignored, since conversions follow the invariant rules.
HRESULT VariantChangeTypeEx(VARIANTARG *dest, const VARIANTARG *src, LCID, USHORT flags,
                            VARTYPE vt) {
  return VariantChangeType(dest, src, flags, vt);
}

namespace platform::com {

namespace {
// Only memory exhaustion throws. Other failures pass silently, so a Variant made from a VARIANT of
// an unsupported type ends up empty.
void ThrowIfFailed(HRESULT hr) {
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
}
} // namespace

Variant::Variant(bool value) noexcept : Variant() {
  vt = VT_BOOL;
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}
Variant::Variant(std::uint8_t value) noexcept : Variant() {
  vt = VT_UI1;
  bVal = value;
}
Variant::Variant(short value) noexcept : Variant() {
  vt = VT_I2;
  iVal = value;
}
Variant::Variant(unsigned short value) noexcept : Variant() {
  vt = VT_UI2;
  uiVal = value;
}
Variant::Variant(int value) noexcept : Variant() {
  vt = VT_I4;
  lVal = value;
}
Variant::Variant(unsigned int value) noexcept : Variant() {
  vt = VT_UI4;
  ulVal = value;
}
// A long is stored as a 64-bit value, unlike LONG, which is 32 bits and arrives through the int
// constructor.
Variant::Variant(long value) noexcept : Variant() {
  vt = VT_I8;
  llVal = value;
}
Variant::Variant(long long value) noexcept : Variant() {
  vt = VT_I8;
  llVal = value;
}
Variant::Variant(unsigned long value) noexcept : Variant() {
  vt = VT_UI8;
  ullVal = value;
}
Variant::Variant(unsigned long long value) noexcept : Variant() {
  vt = VT_UI8;
  ullVal = value;
}
Variant::Variant(float value) noexcept : Variant() {
  vt = VT_R4;
  fltVal = value;
}
Variant::Variant(double value) noexcept : Variant() {
  vt = VT_R8;
  dblVal = value;
}
Variant::Variant(std::u16string_view text) : Variant() {
  // The type is set only after the allocation succeeds, so if this throws, the variant being
  // destroyed is still empty.
  bstrVal = AllocBstr(text);
  if (bstrVal == nullptr) throw std::bad_alloc();
  vt = VT_BSTR;
}
Variant::Variant(IDispatch *object) noexcept : Variant() {
  vt = VT_DISPATCH;
  pdispVal = object;
  // The variant takes a reference of its own, which VariantClear later releases; the caller keeps
  // his.
  if (object) object->AddRef();
}
Variant::Variant(IUnknown *object) noexcept : Variant() {
  vt = VT_UNKNOWN;
  punkVal = object;
  if (object) object->AddRef();
}

Variant::Variant(const VARIANT &other) : Variant() {
  ThrowIfFailed(VariantCopy(this, &other));
}

Variant::Variant(Variant &&other) noexcept : Variant() {
  static_cast<VARIANT &>(*this) = other;
  VariantInit(&other);
}

Variant &Variant::operator=(const Variant &other) {
  if (this != &other) {
    // Copying first means that an exception leaves this variant with its old value.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant &Variant::operator=(Variant &&other) noexcept {
  if (this != &other) {
    VariantClear(this);
    static_cast<VARIANT &>(*this) = other;
    VariantInit(&other);
  }
  return *this;
}

Variant &Variant::operator=(const VARIANT &other) {
  if (this != &other) {
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant Variant::FromUtf8(std::string_view text) {
  return Variant(Utf8ToUtf16(text));
}

Variant Variant::Null() noexcept {
  Variant v;
  v.vt = VT_NULL;
  return v;
}

Variant Variant::Error(SCODE code) noexcept {
  Variant v;
  v.vt = VT_ERROR;
  v.scode = code;
  return v;
}

Variant Variant::Missing() noexcept {
  return Error(DISP_E_PARAMNOTFOUND);
}

// Takes ownership of the array without copying it. The element type is not checked against the
// array, so the caller must pass the matching one.
Variant Variant::AdoptArray(SAFEARRAY *array, VARTYPE elementType) noexcept {
  Variant v;
  v.vt = VT_ARRAY | elementType;
  v.parray = array;
  return v;
}

// Moves ownership out of a plain VARIANT and empties it, so the value is not freed twice.
Variant Variant::Adopt(VARIANT *source) noexcept {
  Variant v;
  static_cast<VARIANT &>(v) = *source;
  VariantInit(source);
  return v;
}

// The destination is overwritten without being cleared, so it must not own anything beforehand.
// Afterwards its holder has to clear it.
void Variant::Detach(VARIANT *dest) noexcept {
  *dest = *this;
  VariantInit(this);
}

namespace {
// Converts a temporary and reads the union member that belongs to `vt`; the two must match. The
// output is written only on success.
template <class T> HRESULT Convert(const VARIANT &from, VARTYPE vt, T *out, T VARIANT::*member) {
  Variant v;
  const HRESULT hr = VariantChangeType(&v, &from, 0, vt);
  if (FAILED(hr)) return hr;
  *out = v.*member;
  return S_OK;
}
} // namespace

HRESULT Variant::Get(bool *out) const {
  VARIANT_BOOL b = 0;
  const HRESULT hr = Convert(*this, VT_BOOL, &b, &VARIANT::boolVal);
  if (SUCCEEDED(hr)) *out = b != VARIANT_FALSE;
  return hr;
}
HRESULT Variant::Get(std::uint8_t *out) const {
  return Convert(*this, VT_UI1, out, &VARIANT::bVal);
}
HRESULT Variant::Get(short *out) const {
  return Convert(*this, VT_I2, out, &VARIANT::iVal);
}
HRESULT Variant::Get(int *out) const {
  return Convert(*this, VT_I4, out, &VARIANT::lVal);
}
HRESULT Variant::Get(long long *out) const {
  // LONGLONG and long long can be distinct types of the same size, so the value passes through a
  // variable of the member's exact type.
  LONGLONG v = 0;
  const HRESULT hr = Convert(*this, VT_I8, &v, &VARIANT::llVal);
  if (SUCCEEDED(hr)) *out = v;
  return hr;
}
HRESULT Variant::Get(float *out) const {
  return Convert(*this, VT_R4, out, &VARIANT::fltVal);
}
HRESULT Variant::Get(double *out) const {
  return Convert(*this, VT_R8, out, &VARIANT::dblVal);
}
HRESULT Variant::Get(std::u16string *out) const {
  Variant v;
  const HRESULT hr = VariantChangeType(&v, this, 0, VT_BSTR);
  if (SUCCEEDED(hr)) *out = std::u16string(BstrView(v.bstrVal));
  return hr;
}
// Goes through the UTF-16 overload, so numbers and Booleans are also returned as text.
HRESULT Variant::Get(std::string *utf8) const {
  std::u16string text;
  const HRESULT hr = Get(&text);
  if (SUCCEEDED(hr)) *utf8 = Utf16ToUtf8(text);
  return hr;
}

} // namespace platform::com

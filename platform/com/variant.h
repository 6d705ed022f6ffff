// VARIANT, the self-describing value of automation: a type code (vt) and a
// value, with the documented type codes and the OLE Automation rules for
// copying, freeing and converting.
//
// Supported types: VT_EMPTY, VT_NULL, the integers VT_I1, VT_I2, VT_I4,
// VT_I8, VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_INT, VT_UINT, the reals VT_R4
// and VT_R8, VT_BOOL, VT_ERROR, VT_BSTR, VT_DISPATCH and VT_UNKNOWN; each of
// them (and VT_VARIANT) by reference with VT_BYREF; and SAFEARRAYs of them
// with VT_ARRAY. The currency, date and decimal types have their codes here
// for completeness but no operation accepts them (DISP_E_BADVARTYPE).
//
// Ownership: a VARIANT owns its BSTR, its interface reference and its array,
// unless VT_BYREF is set (then it points at storage that someone else
// owns). VariantClear frees what it owns; VariantCopy duplicates it.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"
#include "platform/com/types.h"

#include <string>
#include <string_view>

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_RESERVED = 0x8000,
  VT_ILLEGAL = 0xFFFF,
  VT_ILLEGALMASKED = 0x0FFF,
  VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown *punkVal;
    IDispatch *pdispVal;
    SAFEARRAY *parray;
    BYTE *pbVal;
    SHORT *piVal;
    LONG *plVal;
    LONGLONG *pllVal;
    FLOAT *pfltVal;
    DOUBLE *pdblVal;
    VARIANT_BOOL *pboolVal;
    SCODE *pscode;
    BSTR *pbstrVal;
    IUnknown **ppunkVal;
    IDispatch **ppdispVal;
    SAFEARRAY **pparray;
    VARIANT *pvarVal;
    PVOID byref;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    CHAR *pcVal;
    USHORT *puiVal;
    ULONG *pulVal;
    ULONGLONG *pullVal;
    INT *pintVal;
    UINT *puintVal;
    // Gives the value part its documented size of two pointers.
    struct {
      PVOID pvRecord;
      PVOID pRecInfo;
    } brecVal;
  };
};
static_assert(sizeof(VARIANT) == 24);

using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT *;
using LPVARIANTARG = VARIANT *;

#define V_VT(X) ((X)->vt)
#define V_ISBYREF(X) (((X)->vt & VT_BYREF) != 0)
#define V_ISARRAY(X) (((X)->vt & VT_ARRAY) != 0)
#define V_I1(X) ((X)->cVal)
#define V_I2(X) ((X)->iVal)
#define V_I4(X) ((X)->lVal)
#define V_I8(X) ((X)->llVal)
#define V_UI1(X) ((X)->bVal)
#define V_UI2(X) ((X)->uiVal)
#define V_UI4(X) ((X)->ulVal)
#define V_UI8(X) ((X)->ullVal)
#define V_INT(X) ((X)->intVal)
#define V_UINT(X) ((X)->uintVal)
#define V_R4(X) ((X)->fltVal)
#define V_R8(X) ((X)->dblVal)
#define V_BOOL(X) ((X)->boolVal)
#define V_ERROR(X) ((X)->scode)
#define V_BSTR(X) ((X)->bstrVal)
#define V_UNKNOWN(X) ((X)->punkVal)
#define V_DISPATCH(X) ((X)->pdispVal)
#define V_ARRAY(X) ((X)->parray)
#define V_BYREF(X) ((X)->byref)
#define V_VARIANTREF(X) ((X)->pvarVal)

// Flags of VariantChangeType.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01; // no default-value call on objects
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;   // VT_BOOL to text as "True"/"False"
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// Makes the variant VT_EMPTY (the whole structure zeroed) without freeing
// anything: for uninitialised storage.
void VariantInit(VARIANTARG *variant);

// Frees what the variant owns and makes it VT_EMPTY. DISP_E_BADVARTYPE for
// an unknown type and DISP_E_ARRAYISLOCKED for a locked array leave it as
// it was. E_INVALIDARG for null.
HRESULT VariantClear(VARIANTARG *variant);

// Clears `dest`, then makes it a deep copy of `src` (texts, arrays and
// nested variants duplicated, interfaces AddRef'd; a VT_BYREF value is
// copied as the same reference). A source of unknown type gives
// DISP_E_BADVARTYPE with `dest` untouched; copying onto itself does nothing.
// On E_OUTOFMEMORY `dest` is left VT_EMPTY.
HRESULT VariantCopy(VARIANTARG *dest, const VARIANTARG *src);

// As VariantCopy, but a VT_BYREF source is replaced by a copy of the value
// it points at (VT_BYREF|VT_VARIANT by the variant it points at).
// `dest` may be `src`.
HRESULT VariantCopyInd(VARIANT *dest, const VARIANTARG *src);

// Converts `src` to type `vt` into `dest` (which may be `src`; otherwise
// it must hold a valid variant, which is cleared on success). On failure
// `dest` is untouched. The rules are those of OLE Automation in the
// invariant locale:
//  - VT_BYREF sources are read through their reference; the target cannot
//    be VT_BYREF (DISP_E_BADVARTYPE).
//  - VT_EMPTY converts to 0, VARIANT_FALSE or the empty text; VT_NULL only
//    to VT_NULL and VT_EMPTY (else DISP_E_TYPEMISMATCH). Any source
//    converts to VT_EMPTY.
//  - Numbers convert with a range check (DISP_E_OVERFLOW); reals become
//    integers rounded half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
//    VARIANT_TRUE is the number -1, so it overflows the unsigned types.
//    Any number other than 0 is VARIANT_TRUE.
//  - Numbers become texts in the invariant form: integers in decimal, VT_R8
//    with up to 15 significant digits and VT_R4 with up to 7, in the "%G"
//    style ("0.1", "1E+20", "1E-05"). VT_BOOL becomes "-1"/"0", or
//    "True"/"False" with VARIANT_ALPHABOOL.
//  - Texts become numbers when they hold one decimal number with blanks
//    around it: [sign] digits [. digits] [E [sign] digits] (a leading or
//    trailing point allowed); anything else, the empty text included, is
//    DISP_E_TYPEMISMATCH; a value out of range DISP_E_OVERFLOW. Thousands
//    separators are refused on purpose: "1,5" would silently read as 15.
//    Texts become VT_BOOL from "True"/"False" (any case) or a number.
//  - VT_ERROR converts only to itself; VT_DISPATCH to VT_UNKNOWN and back
//    by QueryInterface (E_NOINTERFACE); VT_DISPATCH to a value type through
//    its default property (DISPID_VALUE), unless VARIANT_NOVALUEPROP.
//  - Arrays convert only to their own type (a copy); arrays and scalars do
//    not convert into one another (DISP_E_TYPEMISMATCH).
HRESULT VariantChangeType(VARIANTARG *dest, const VARIANTARG *src, USHORT flags, VARTYPE vt);

// The same; the locale is accepted and the invariant rules apply.
HRESULT VariantChangeTypeEx(VARIANTARG *dest, const VARIANTARG *src, LCID lcid, USHORT flags,
                            VARTYPE vt);

namespace platform::com {

// Owns one VARIANT and clears it. It is a VARIANT (same layout, no other
// members), so `&v` passes wherever a VARIANT* is expected, and arrays of
// Variant are arrays of VARIANT. Construction from a C++ value gives the
// matching type: bool VT_BOOL, std::uint8_t VT_UI1, short VT_I2, int VT_I4,
// long long VT_I8, float VT_R4, double VT_R8, texts VT_BSTR, interface
// pointers VT_DISPATCH/VT_UNKNOWN (AddRef'd). Narrow character strings are
// refused at compile time: use FromUtf8. Operations that allocate throw
// std::bad_alloc when memory is short.
class Variant : public VARIANT {
public:
  Variant() noexcept { VariantInit(this); }
  Variant(bool value) noexcept;
  Variant(std::uint8_t value) noexcept;
  Variant(short value) noexcept;
  Variant(unsigned short value) noexcept;
  Variant(int value) noexcept;
  Variant(unsigned int value) noexcept;
  Variant(long value) noexcept;
  Variant(long long value) noexcept;
  Variant(unsigned long value) noexcept;
  Variant(unsigned long long value) noexcept;
  Variant(float value) noexcept;
  Variant(double value) noexcept;
  Variant(std::u16string_view text);
  Variant(const OLECHAR *text)
      : Variant(text ? std::u16string_view(text) : std::u16string_view()) {}
  Variant(const std::u16string &text) : Variant(std::u16string_view(text)) {}
  Variant(IDispatch *object) noexcept;
  Variant(IUnknown *object) noexcept;
  Variant(const char *) = delete;
  Variant(std::string_view) = delete;

  // A deep copy of any VARIANT.
  explicit Variant(const VARIANT &other);
  Variant(const Variant &other) : Variant(static_cast<const VARIANT &>(other)) {}
  Variant(Variant &&other) noexcept;
  Variant &operator=(const Variant &other);
  Variant &operator=(Variant &&other) noexcept;
  // A deep copy of any VARIANT.
  Variant &operator=(const VARIANT &other);
  ~Variant() { VariantClear(this); }

  static Variant FromUtf8(std::string_view text);
  static Variant Null() noexcept;
  static Variant Error(SCODE code) noexcept;
  // The value of an omitted optional argument: VT_ERROR DISP_E_PARAMNOTFOUND.
  static Variant Missing() noexcept;
  // Takes over an array of `elementType` elements.
  static Variant AdoptArray(SAFEARRAY *array, VARTYPE elementType) noexcept;
  // Takes over what `source` holds and leaves it VT_EMPTY.
  static Variant Adopt(VARIANT *source) noexcept;

  VARTYPE Type() const noexcept { return vt; }
  bool IsEmpty() const noexcept { return vt == VT_EMPTY; }
  HRESULT Clear() noexcept { return VariantClear(this); }
  // Converts in place (see VariantChangeType).
  HRESULT ChangeType(VARTYPE type, USHORT flags = 0) noexcept {
    return VariantChangeType(this, this, flags, type);
  }
  // Hands the value to `dest` (not cleared first: uninitialised storage
  // for an out-parameter) and becomes VT_EMPTY.
  void Detach(VARIANT *dest) noexcept;

  // The value converted to a C++ type by the rules of VariantChangeType;
  // `out` is set only on success.
  HRESULT Get(bool *out) const;
  HRESULT Get(std::uint8_t *out) const;
  HRESULT Get(short *out) const;
  HRESULT Get(int *out) const;
  HRESULT Get(long long *out) const;
  HRESULT Get(float *out) const;
  HRESULT Get(double *out) const;
  HRESULT Get(std::u16string *out) const;
  HRESULT Get(std::string *utf8) const;
};
static_assert(sizeof(Variant) == sizeof(VARIANT));

} // namespace platform::com

// VariantChangeType: the OLE Automation conversions between the scalar
// types, in the invariant locale.
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace platform::com::detail {
// Converts a variant from one automation type to another by way of private temporaries, so the
// destination changes only once the conversion has succeeded. VariantChangeType checks both types,
// copies the source through any reference, lets Coerce build the result and then moves that into
// the destination. Coerce deals with empty, null, array and object cases first; the remaining
// values pass through Number, which NumberOf or ParseNumberText fills and NumberTo or the Format
// functions consume. An object is replaced by its default value, which goes through Coerce once
// more.
bool IsValidVariantType(VARTYPE vt);
}

namespace {

using platform::com::Variant;
using platform::com::detail::IsValidVariantType;

// A numeric value on its way between two types: exact integers stay exact.
struct Number {
  // Tells which of i, u and d holds the value. The other members must stay 0, because the VT_BOOL
  // test in NumberTo looks at i and u together.
  enum Kind { Signed, Unsigned, Real } kind = Signed;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
};

// Also decides whether ParseNumberText reads digits exactly. VT_BOOL is left out, so a text on its
// way to VT_BOOL is read as a real.
bool IsIntegerType(VARTYPE vt) {
  switch (vt) {
  case VT_I1:
  case VT_I2:
  case VT_I4:
  case VT_I8:
  case VT_INT:
  case VT_UI1:
  case VT_UI2:
  case VT_UI4:
  case VT_UI8:
  case VT_UINT:
    return true;
  default:
    return false;
  }
}

// VT_EMPTY is not counted here although NumberOf accepts it as 0; Coerce tests for it separately.
bool IsNumericType(VARTYPE vt) {
  return IsIntegerType(vt) || vt == VT_R4 || vt == VT_R8 || vt == VT_BOOL;
}

// Expects a scalar without VT_BYREF. VT_BOOL yields its stored number, so VARIANT_TRUE arrives as
// -1: it prints as "-1" and overflows the unsigned targets.
Number NumberOf(const VARIANT &v) {
  Number n;
  switch (v.vt) {
  case VT_I1:
    // Plain char may be unsigned on some platforms; the cast keeps the byte 0xFF as -1.
    n.i = static_cast<signed char>(v.cVal);
    break;
  case VT_I2:
    n.i = v.iVal;
    break;
  case VT_BOOL:
    n.i = v.boolVal;
    break;
  case VT_I4:
  case VT_INT:
    n.i = v.lVal;
    break;
  case VT_I8:
    n.i = v.llVal;
    break;
  case VT_UI1:
    n.kind = Number::Unsigned, n.u = v.bVal;
    break;
  case VT_UI2:
    n.kind = Number::Unsigned, n.u = v.uiVal;
    break;
  case VT_UI4:
  case VT_UINT:
    n.kind = Number::Unsigned, n.u = v.ulVal;
    break;
  case VT_UI8:
    n.kind = Number::Unsigned, n.u = v.ullVal;
    break;
  case VT_R4:
    n.kind = Number::Real, n.d = v.fltVal;
    break;
  case VT_R8:
    n.kind = Number::Real, n.d = v.dblVal;
    break;
  default: // VT_EMPTY
    break;
  }
  return n;
}

double RoundHalfEven(double x) {
  // std::round takes halves away from zero, so exact halves are rounded at half scale and doubled:
  // 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4. An infinity fails this test,
  // stays infinite and is refused by the range check in NumberTo.
  if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
  return std::round(x);
}

// The limits are long double because a double cannot hold 2^63-1 or 2^64-1. With a 64-bit
// significand both are exact, so a real of exactly 2^63 compares above the VT_I8 maximum instead
// of equal to it.
struct IntegerRange {
  long double min;
  long double max;
  bool isSigned;
};

// Must be given an integer type: any code not listed gets the range of VT_UI8.
IntegerRange RangeOf(VARTYPE vt) {
  switch (vt) {
  case VT_I1:
    return {-128.0L, 127.0L, true};
  case VT_I2:
    return {-32768.0L, 32767.0L, true};
  case VT_I4:
  case VT_INT:
    return {-2147483648.0L, 2147483647.0L, true};
  case VT_I8:
    return {-9223372036854775808.0L, 9223372036854775807.0L, true};
  case VT_UI1:
    return {0, 255.0L, false};
  case VT_UI2:
    return {0, 65535.0L, false};
  case VT_UI4:
  case VT_UINT:
    return {0, 4294967295.0L, false};
  default: // VT_UI8
    return {0, 18446744073709551615.0L, false};
  }
}

// Stores an integer that is known to be in range of `vt`.
void StoreInteger(VARIANT &out, VARTYPE vt, std::int64_t i, std::uint64_t u, bool isSigned) {
  // isSigned names the argument that carries the value. Signed and unsigned members of one width
  // share storage in the union, so writing the low bits serves both: -1 stored as VT_I2 writes
  // 0xFFFF to uiVal, and iVal reads it back as -1.
  const std::uint64_t bits = isSigned ? std::uint64_t(i) : u;
  out.vt = vt;
  switch (vt) {
  case VT_I1:
  case VT_UI1:
    out.bVal = BYTE(bits);
    break;
  case VT_I2:
  case VT_UI2:
    out.uiVal = USHORT(bits);
    break;
  case VT_I4:
  case VT_INT:
  case VT_UI4:
  case VT_UINT:
    out.ulVal = ULONG(bits);
    break;
  default:
    out.ullVal = bits;
    break;
  }
}

// Writes `out` only on success. Targets other than VT_BOOL, VT_R8 and VT_R4 are taken to be
// integers, so callers must have ruled out texts, objects and errors.
HRESULT NumberTo(const Number &n, VARTYPE vt, VARIANT &out) {
  switch (vt) {
  case VT_BOOL: {
    // A NaN differs from 0 and so becomes VARIANT_TRUE.
    const bool nonzero = n.kind == Number::Real ? n.d != 0 : (n.i != 0 || n.u != 0);
    out.vt = VT_BOOL;
    out.boolVal = nonzero ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  case VT_R8:
    out.vt = VT_R8;
    // Integers beyond 2^53 may lose their low digits here; that is not reported as an overflow.
    out.dblVal = n.kind == Number::Real     ? n.d
                 : n.kind == Number::Signed ? double(n.i)
                                            : double(n.u);
    return S_OK;
  case VT_R4: {
    const double d = n.kind == Number::Real     ? n.d
                     : n.kind == Number::Signed ? double(n.i)
                                                : double(n.u);
    // Infinities and values such as 1E39 are refused, while a NaN passes both comparisons and
    // stays a NaN.
    if (d < -FLT_MAX || d > FLT_MAX) return DISP_E_OVERFLOW;
    out.vt = VT_R4;
    out.fltVal = float(d);
    return S_OK;
  }
  default:
    break;
  }
  const IntegerRange range = RangeOf(vt);
  switch (n.kind) {
  case Number::Real: {
    const long double r = RoundHalfEven(n.d);
    // The check comes after rounding and before the cast. For VT_UI1, 254.5 becomes 254 and fits,
    // but 255.5 becomes 256 and overflows. Casting an out-of-range real to an integer would be
    // undefined.
    if (!(r >= range.min && r <= range.max)) return DISP_E_OVERFLOW; // NaN too
    if (range.isSigned)
      StoreInteger(out, vt, std::int64_t(r), 0, true);
    else
      StoreInteger(out, vt, 0, std::uint64_t(r), false);
    return S_OK;
  }
  case Number::Signed:
    if (n.i < range.min || n.i > range.max) return DISP_E_OVERFLOW;
    StoreInteger(out, vt, n.i, std::uint64_t(n.i), range.isSigned);
    return S_OK;
  case Number::Unsigned:
    // No lower check is needed, as an unsigned value is at least 0 and every range includes 0.
    if (static_cast<long double>(n.u) > range.max) return DISP_E_OVERFLOW;
    StoreInteger(out, vt, std::int64_t(n.u), n.u, range.isSigned);
    return S_OK;
  }
  return E_UNEXPECTED;
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

// Only `a` is folded, so `b` must be given in lower case.
bool EqualsAsciiNoCase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != char16_t(b[i])) return false;
  }
  return true;
}

// Reads a text that holds one decimal number. DISP_E_TYPEMISMATCH for any
// other text, DISP_E_OVERFLOW for a magnitude beyond a double's. With
// `exactInteger`, a text of digits only is read exactly into i/u.
HRESULT ParseNumberText(std::u16string_view text, bool exactInteger, Number &out) {
  text = Trimmed(text);
  std::string s; // ASCII copy of the number
  for (char16_t c : text) {
    // Tested before narrowing, which would keep only the low byte: U+0131 would turn into the
    // digit '1'.
    if (c > 0x7F) return DISP_E_TYPEMISMATCH;
    s += char(c);
  }
  std::size_t pos = 0;
  bool negative = false;
  // The sign is taken off here because std::from_chars does not accept a leading '+'; it is
  // applied again after the conversion.
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  const std::size_t bodyStart = pos;
  std::size_t intDigits = 0, fracDigits = 0;
  // Decimal position of the first significant digit, relative to the point.
  long long firstSignificant = 0;
  bool seenSignificant = false;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    if (s[pos] != '0' && !seenSignificant) {
      seenSignificant = true;
      firstSignificant = 0; // counted below from the number of integer digits
    }
    // Ends as the number of integer digits from the first nonzero one on: 3 for "123" and 2 for
    // "0012".
    if (seenSignificant) ++firstSignificant;
    ++pos, ++intDigits;
  }
  bool hasPoint = false;
  if (pos < s.size() && s[pos] == '.') {
    hasPoint = true;
    ++pos;
    long long zeros = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (!seenSignificant) {
        // Zeros after the point push the position below 0: "0.001" gives -2.
        if (s[pos] == '0')
          ++zeros;
        else
          seenSignificant = true, firstSignificant = -zeros;
      }
      ++pos, ++fracDigits;
    }
  }
  if (intDigits + fracDigits == 0) return DISP_E_TYPEMISMATCH;
  bool hasExponent = false;
  long long exponent = 0;
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    hasExponent = true;
    ++pos;
    bool expNegative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) expNegative = s[pos++] == '-';
    std::size_t expDigits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // Stops growing after six significant digits, which prevents integer overflow while staying
      // far outside a double's exponent range. The remaining digits are still consumed.
      if (exponent < 100000) exponent = exponent * 10 + (s[pos] - '0');
      ++pos, ++expDigits;
    }
    if (expDigits == 0) return DISP_E_TYPEMISMATCH;
    if (expNegative) exponent = -exponent;
  }
  // The whole text must have matched the scan above. This also keeps out "inf" and "nan", which
  // std::from_chars would accept.
  if (pos != s.size()) return DISP_E_TYPEMISMATCH;

  const char *first = s.data() + bodyStart;
  const char *last = s.data() + s.size();
  // Reading through a double would round large integers: 9223372036854775807 would become 2^63 and
  // no longer fit VT_I8. Texts with a point or an exponent take the real path, so "1.5" still
  // converts to an integer by rounding.
  if (exactInteger && !hasPoint && !hasExponent) {
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(first, last, magnitude);
    if (r.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    if (r.ec != std::errc() || r.ptr != last) return DISP_E_TYPEMISMATCH;
    if (!negative) {
      out.kind = Number::Unsigned, out.u = magnitude;
    } else if (magnitude <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1) {
      // The magnitude may be 2^63, one more than the largest positive value. Negating it while
      // unsigned avoids signed overflow and gives the smallest 64-bit integer.
      out.kind = Number::Signed, out.i = std::int64_t(0 - magnitude);
    } else {
      return DISP_E_OVERFLOW;
    }
    return S_OK;
  }
  double value = 0;
  const auto r = std::from_chars(first, last, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large, or so small that it is zero.
    if (seenSignificant && firstSignificant + exponent > 0) return DISP_E_OVERFLOW;
    value = 0;
  } else if (r.ec != std::errc() || r.ptr != last) {
    return DISP_E_TYPEMISMATCH;
  }
  out.kind = Number::Real;
  out.d = negative ? -value : value;
  return S_OK;
}

// The "%G" form with `precision` significant digits, '.' as separator.
std::u16string FormatReal(double value, bool single) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  // Negative zero compares equal to 0 too, so it prints without a sign.
  if (value == 0) return u"0";
  char buffer[64];
  const auto r =
      single ? std::to_chars(buffer, buffer + sizeof buffer, float(value),
                             std::chars_format::general, 7)
             : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::u16string text;
  for (const char *p = buffer; p != r.ptr; ++p)
    text += char16_t(*p == 'e' ? 'E' : *p);
  return text;
}

std::u16string FormatInteger(const Number &n) {
  char buffer[32];
  const auto r = n.kind == Number::Signed ? std::to_chars(buffer, buffer + sizeof buffer, n.i)
                                          : std::to_chars(buffer, buffer + sizeof buffer, n.u);
  return std::u16string(buffer, r.ptr);
}

HRESULT SetText(VARIANT &out, std::u16string_view text) {
  // The type is set only after the allocation succeeds, so on failure `out` keeps the type it had.
  out.bstrVal = platform::com::AllocBstr(text);
  if (out.bstrVal == nullptr) return E_OUTOFMEMORY;
  out.vt = VT_BSTR;
  return S_OK;
}

// Declared early because CoerceObjectValue and Coerce call each other.
HRESULT Coerce(const VARIANT &v, USHORT flags, VARTYPE vt, VARIANT &out);

// An object's default value (DISPID_VALUE), converted.
HRESULT CoerceObjectValue(IDispatch *object, USHORT flags, VARTYPE vt, VARIANT &out) {
  if (object == nullptr || (flags & VARIANT_NOVALUEPROP)) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Variant value;
  HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                              &none, &value, nullptr, nullptr);
  // Whatever error the object reports, the caller sees only a type mismatch.
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  Variant plain;
  // The property may return a reference, which Coerce does not read through.
  hr = VariantCopyInd(&plain, &value);
  if (FAILED(hr)) return hr;
  // One level only: an object whose value is an object does not convert.
  return Coerce(plain, flags | VARIANT_NOVALUEPROP, vt, out);
}

// Needs `v` without VT_BYREF and `out` as VT_EMPTY. After a failure the caller should discard
// `out`, not use it.
HRESULT Coerce(const VARIANT &v, USHORT flags, VARTYPE vt, VARIANT &out) {
  // `out` is already empty, so every source succeeds here, arrays and VT_NULL included.
  if (vt == VT_EMPTY) return S_OK;
  // Must precede the refusals below: it is how an array, VT_NULL or VT_ERROR converts to its own
  // type.
  if (vt == v.vt) return VariantCopy(&out, &v);
  if ((v.vt & VT_ARRAY) || (vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
  if (vt == VT_NULL) {
    if (v.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out.vt = VT_NULL;
    return S_OK;
  }
  switch (v.vt) {
  case VT_NULL:
  case VT_ERROR:
    return DISP_E_TYPEMISMATCH;
  case VT_DISPATCH:
    if (vt == VT_UNKNOWN) {
      out.vt = VT_UNKNOWN;
      out.punkVal = nullptr;
      return v.pdispVal
                 ? v.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&out.punkVal))
                 : S_OK;
    }
    return CoerceObjectValue(v.pdispVal, flags, vt, out);
  case VT_UNKNOWN:
    if (vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    out.vt = VT_DISPATCH;
    out.pdispVal = nullptr;
    // A null object converts to a null object of the other interface type.
    if (v.punkVal == nullptr) return S_OK;
    {
      const HRESULT hr =
          v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&out.pdispVal));
      // Resets the type so that a failed query leaves no interface in `out` to be released.
      if (FAILED(hr)) out.vt = VT_EMPTY;
      return hr;
    }
  default:
    break;
  }
  // The sources left are VT_EMPTY, numbers and texts, none of which can become an error or an
  // object.
  if (vt == VT_ERROR || vt == VT_DISPATCH || vt == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;

  if (vt == VT_BSTR) {
    if (v.vt == VT_EMPTY) return SetText(out, u"");
    // Without the flag a VT_BOOL goes on as a number and gives "-1" or "0".
    if (v.vt == VT_BOOL && (flags & VARIANT_ALPHABOOL))
      return SetText(out, v.boolVal != VARIANT_FALSE ? u"True" : u"False");
    const Number n = NumberOf(v);
    if (n.kind == Number::Real) return SetText(out, FormatReal(n.d, v.vt == VT_R4));
    return SetText(out, FormatInteger(n));
  }

  if (v.vt == VT_BSTR) {
    const std::u16string_view text = platform::com::BstrView(v.bstrVal);
    // The words are tried first; other texts must parse as numbers, so "2" gives VARIANT_TRUE and
    // "yes" a type mismatch.
    if (vt == VT_BOOL) {
      const std::u16string_view word = Trimmed(text);
      if (EqualsAsciiNoCase(word, "true") || EqualsAsciiNoCase(word, "false")) {
        out.vt = VT_BOOL;
        out.boolVal = EqualsAsciiNoCase(word, "true") ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      }
    }
    Number n;
    const HRESULT hr = ParseNumberText(text, IsIntegerType(vt), n);
    if (FAILED(hr)) return hr;
    return NumberTo(n, vt, out);
  }

  if (v.vt == VT_EMPTY || IsNumericType(v.vt)) return NumberTo(NumberOf(v), vt, out);
  return DISP_E_BADVARTYPE;
}

} // namespace

HRESULT VariantChangeType(VARIANTARG *dest, const VARIANTARG *src, USHORT flags, VARTYPE vt) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  // Only the target is barred from VT_BYREF; a source reference is resolved by the copy below.
  if (!IsValidVariantType(src->vt) || (vt & VT_BYREF) || !IsValidVariantType(vt))
    return DISP_E_BADVARTYPE;
  Variant value; // the source, read through its reference
  // Working on a copy is what allows `dest` to be `src`: the original can be cleared later without
  // losing the input.
  HRESULT hr = VariantCopyInd(&value, src);
  if (FAILED(hr)) return hr;
  Variant result;
  hr = Coerce(value, flags, vt, result);
  if (FAILED(hr)) return hr;
  // Cleared only once the result exists, and necessarily before Detach, which overwrites `dest`
  // without freeing it. If clearing fails, as with a locked array, `dest` keeps its value and the
  // result is dropped.
  hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  result.Detach(dest);
  return S_OK;
}

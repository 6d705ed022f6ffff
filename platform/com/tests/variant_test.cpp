/*
 * Exercises VariantChangeType, the copy and clear functions and the Variant holder. The conversion
 * tests are mostly tables of Coercion rows that Check runs one at a time, comparing the result
 * code and then either the converted value or the untouched destination. The remaining tests
 * follow ownership directly, through object reference counts, string addresses and array locks.
 * Variants that refer to local storage depend on that storage outliving the checks, so several
 * tests free it or leave a scope in a fixed order.
 */
#include "com_test_util.h"
#include "testing/missing.h"

#include <clocale>
#include <limits>

namespace platform::com {
namespace {

using testing::Describe;
using testing::Hex;
using testing::IntegerOf;
using testing::SameVariant;
using testing::Text;

// One table row: the source, the wanted type and the expected outcome. Rows that expect a failure
// leave `expected` empty, and `flags` comes last so that rows without flags can omit it.
struct Coercion {
  Variant from;
  VARTYPE to;
  HRESULT hr;
  Variant expected; // checked on success
  USHORT flags = 0;
};

void Check(const Coercion &c) {
  SCOPED_TRACE(Describe(c.from) + " -> vt " + std::to_string(c.to));
  // The destination starts with a string of its own, so a success must replace an owned value and
  // a failure can be shown to have left it in place.
  Variant result = Variant::FromUtf8("untouched");
  const HRESULT hr = VariantChangeType(&result, &c.from, c.flags, c.to);
  EXPECT_EQ(Hex(hr), Hex(c.hr));
  // The branch follows the expected code, not the returned one, so the row decides which
  // postcondition is checked.
  if (SUCCEEDED(c.hr))
    EXPECT_TRUE(SameVariant(result, c.expected));
  else
    EXPECT_EQ(BstrView(result.bstrVal), u"untouched")
        << "a failed conversion leaves the destination alone";
}

// The rows sit on both sides of each limit: -32768 fits VT_I2 and -32769 does not. True counts as
// -1, so it converts to VT_I2 but overflows the unsigned VT_UI1. Conversion to VT_BOOL tests for
// nonzero without rounding first, so 0.1 is true although it would round to 0.
TEST(VariantChangeType, ConvertsBetweenNumbersWithRangeChecks) {
  const Coercion cases[] = {
      {int(2), VT_I2, S_OK, short(2)},
      {int(40000), VT_I2, DISP_E_OVERFLOW, {}},
      {int(-32768), VT_I2, S_OK, short(-32768)},
      {int(-32769), VT_I2, DISP_E_OVERFLOW, {}},
      {short(-1), VT_UI1, DISP_E_OVERFLOW, {}},
      {int(255), VT_UI1, S_OK, std::uint8_t(255)},
      {int(256), VT_UI1, DISP_E_OVERFLOW, {}},
      {IntegerOf(VT_UI1, 200), VT_I1, DISP_E_OVERFLOW, {}},
      {IntegerOf(VT_I1, -128), VT_I4, S_OK, int(-128)},
      {IntegerOf(VT_UI4, 0xFFFFFFFF), VT_I4, DISP_E_OVERFLOW, {}},
      {int(-1), VT_UI4, DISP_E_OVERFLOW, {}},
      {std::numeric_limits<long long>::min(), VT_I4, DISP_E_OVERFLOW, {}},
      {std::numeric_limits<unsigned long long>::max(), VT_I8, DISP_E_OVERFLOW, {}},
      {std::numeric_limits<unsigned long long>::max(), VT_R8, S_OK, 18446744073709551616.0},
      {int(7), VT_R4, S_OK, 7.0f},
      {1e300, VT_R4, DISP_E_OVERFLOW, {}},
      {-1e300, VT_R4, DISP_E_OVERFLOW, {}},
      {0.1, VT_R4, S_OK, 0.1f},
      {0.1f, VT_R8, S_OK, double(0.1f)},
      {int(0), VT_BOOL, S_OK, false},
      {int(5), VT_BOOL, S_OK, true},
      {0.1, VT_BOOL, S_OK, true},
      {true, VT_I2, S_OK, short(-1)},
      {true, VT_I4, S_OK, int(-1)},
      {true, VT_R8, S_OK, -1.0},
      {true, VT_UI1, DISP_E_OVERFLOW, {}},
      {false, VT_UI1, S_OK, std::uint8_t(0)},
  };
  for (const Coercion &c : cases)
    Check(c);
}

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range is judged after
// rounding: -32768.5 becomes -32768 and fits VT_I2, while 255.5 becomes 256 and overflows VT_UI1.
// NaN and infinity have no integer value and report overflow.
TEST(VariantChangeType, RoundsRealsToIntegersHalfToEven) {
  const Coercion cases[] = {
      {2.5, VT_I4, S_OK, int(2)},
      {3.5, VT_I4, S_OK, int(4)},
      {-2.5, VT_I4, S_OK, int(-2)},
      {-3.5, VT_I4, S_OK, int(-4)},
      {0.5, VT_I4, S_OK, int(0)},
      {1.5, VT_I2, S_OK, short(2)},
      {2.4999999, VT_I4, S_OK, int(2)},
      {2.5000001, VT_I4, S_OK, int(3)},
      {1.5f, VT_I2, S_OK, short(2)},
      {32767.4, VT_I2, S_OK, short(32767)},
      {32767.5, VT_I2, DISP_E_OVERFLOW, {}}, // rounds to 32768
      {-32768.5, VT_I2, S_OK, short(-32768)},
      {-32769.5, VT_I2, DISP_E_OVERFLOW, {}},
      {255.5, VT_UI1, DISP_E_OVERFLOW, {}},
      {-0.5, VT_UI1, S_OK, std::uint8_t(0)},
      {2147483647.5, VT_I4, DISP_E_OVERFLOW, {}},
      {std::numeric_limits<double>::quiet_NaN(), VT_I4, DISP_E_OVERFLOW, {}},
      {std::numeric_limits<double>::infinity(), VT_I8, DISP_E_OVERFLOW, {}},
      {9223372036854775808.0, VT_I8, DISP_E_OVERFLOW, {}},
  };
  for (const Coercion &c : cases)
    Check(c);
}

// Surrounding blanks are ignored, and fractions round half to even as for reals, so "4.5" gives 4
// and "5.5" gives 6. Text that is no number is a type mismatch, while a number too large for the
// type is an overflow; "1e-400" is merely too small and gives 0. The 64-bit limits must come out
// exactly, which a detour through double would spoil: 9223372036854775807 would become
// 9223372036854775808 and overflow.
TEST(VariantChangeType, ReadsNumbersFromTextInTheInvariantForm) {
  const Coercion cases[] = {
      {Text(u"42"), VT_I4, S_OK, int(42)},
      {Text(u" \t42 "), VT_I4, S_OK, int(42)},
      {Text(u"+42"), VT_I2, S_OK, short(42)},
      {Text(u"-42"), VT_I4, S_OK, int(-42)},
      {Text(u"4.5"), VT_I4, S_OK, int(4)},
      {Text(u"5.5"), VT_I4, S_OK, int(6)},
      {Text(u"1e3"), VT_I4, S_OK, int(1000)},
      {Text(u"2.5E-1"), VT_R8, S_OK, 0.25},
      {Text(u".5"), VT_R8, S_OK, 0.5},
      {Text(u"5."), VT_R8, S_OK, 5.0},
      {Text(u"-0.1"), VT_R4, S_OK, -0.1f},
      {Text(u"70000"), VT_I2, DISP_E_OVERFLOW, {}},
      {Text(u"-129"), VT_I1, DISP_E_OVERFLOW, {}},
      {Text(u"-1"), VT_UI4, DISP_E_OVERFLOW, {}},
      {Text(u"1e400"), VT_R8, DISP_E_OVERFLOW, {}},
      {Text(u"-1e400"), VT_R8, DISP_E_OVERFLOW, {}},
      {Text(u"1e-400"), VT_R8, S_OK, 0.0},
      {Text(u"1e39"), VT_R4, DISP_E_OVERFLOW, {}},
      {Text(u"9223372036854775807"), VT_I8, S_OK, 9223372036854775807LL},
      {Text(u"-9223372036854775808"), VT_I8, S_OK, std::numeric_limits<long long>::min()},
      {Text(u"9223372036854775808"), VT_I8, DISP_E_OVERFLOW, {}},
      {Text(u"18446744073709551615"), VT_UI8, S_OK, 18446744073709551615ULL},
      {Text(u"99999999999999999999"), VT_UI8, DISP_E_OVERFLOW, {}},
      {Text(u""), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Text(u"   "), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {Text(u"abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Text(u"1,5"), VT_R8, DISP_E_TYPEMISMATCH, {}}, // no thousands separators
      {Text(u"1.2.3"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {Text(u"0x10"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Text(u"1e"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {Text(u"."), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {Text(u"inf"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {Text(u"nan"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {Text(u"4 2"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Text(u"\u0661\u0662"), VT_I4, DISP_E_TYPEMISMATCH, {}}, // Arabic-Indic digits
      {Text(u"True"), VT_BOOL, S_OK, true},
      {Text(u" false "), VT_BOOL, S_OK, false},
      {Text(u"TRUE"), VT_BOOL, S_OK, true},
      {Text(u"0"), VT_BOOL, S_OK, false},
      {Text(u"-2.5"), VT_BOOL, S_OK, true},
      {Text(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
      {Text(u"True"), VT_I4, DISP_E_TYPEMISMATCH, {}},
  };
  for (const Coercion &c : cases)
    Check(c);
}

// Doubles are written with up to 15 significant digits and floats with 7, so 16777216.0f becomes
// "1.677722E+07". Exponents appear from 1e15 upwards and below 0.0001. Negative zero loses its
// sign. Booleans are written as the numbers -1 and 0 unless VARIANT_ALPHABOOL asks for words.
TEST(VariantChangeType, WritesNumbersAsInvariantText) {
  const Coercion cases[] = {
      {0.1, VT_BSTR, S_OK, Text(u"0.1")},
      {1.0 / 3.0, VT_BSTR, S_OK, Text(u"0.333333333333333")},
      {2.0 / 3.0, VT_BSTR, S_OK, Text(u"0.666666666666667")},
      {100.0, VT_BSTR, S_OK, Text(u"100")},
      {-2.5, VT_BSTR, S_OK, Text(u"-2.5")},
      {-0.0, VT_BSTR, S_OK, Text(u"0")},
      {0.0001, VT_BSTR, S_OK, Text(u"0.0001")},
      {0.00001, VT_BSTR, S_OK, Text(u"1E-05")},
      {999999999999999.0, VT_BSTR, S_OK, Text(u"999999999999999")},
      {1e15, VT_BSTR, S_OK, Text(u"1E+15")},
      {1e20, VT_BSTR, S_OK, Text(u"1E+20")},
      {123456789012345678.0, VT_BSTR, S_OK, Text(u"1.23456789012346E+17")},
      {0.1f, VT_BSTR, S_OK, Text(u"0.1")},
      {16777216.0f, VT_BSTR, S_OK, Text(u"1.677722E+07")},
      {int(-7), VT_BSTR, S_OK, Text(u"-7")},
      {std::uint8_t(200), VT_BSTR, S_OK, Text(u"200")},
      {std::numeric_limits<long long>::min(), VT_BSTR, S_OK, Text(u"-9223372036854775808")},
      {std::numeric_limits<unsigned long long>::max(), VT_BSTR, S_OK,
       Text(u"18446744073709551615")},
      {true, VT_BSTR, S_OK, Text(u"-1")},
      {false, VT_BSTR, S_OK, Text(u"0")},
      {true, VT_BSTR, S_OK, Text(u"True"), VARIANT_ALPHABOOL},
      {false, VT_BSTR, S_OK, Text(u"False"), VARIANT_ALPHABOOL},
      {Variant(), VT_BSTR, S_OK, Text(u"")},
  };
  for (const Coercion &c : cases)
    Check(c);
}

TEST(VariantChangeType, IgnoresTheProcessLocale) {
  // The same locales are listed under two spellings of the encoding, because the accepted name
  // differs between systems.
  const char *locales[] = {"tr_TR.UTF-8", "de_DE.UTF-8", "tr_TR.utf8", "de_DE.utf8"};
  const char *chosen = nullptr;
  for (const char *name : locales)
    if (std::setlocale(LC_ALL, name)) {
      // setlocale has already switched the process when it returns a name, so the first success
      // ends the search.
      chosen = name;
      break;
    }
  if (!chosen)
    HS_SKIP_MISSING("no locale with ',' as decimal separator is installed "
                    "(tools/ensure-locales.sh generates them)");
  // Without a comma as separator the rows below would pass even if the conversions did follow the
  // locale.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  const Coercion cases[] = {
      {1234.5, VT_BSTR, S_OK, Text(u"1234.5")}, {0.25f, VT_BSTR, S_OK, Text(u"0.25")},
      {Text(u"1234.5"), VT_R8, S_OK, 1234.5},   {Text(u"1234,5"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {Text(u"true"), VT_BOOL, S_OK, true}, // no Turkish dotless-i folding
  };
  for (const Coercion &c : cases)
    Check(c);
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  std::setlocale(LC_ALL, "C");
}

// An empty value converts as zero, false or null, while a null value converts only to VT_NULL or
// VT_EMPTY. Two refusals are kept apart: DISP_E_TYPEMISMATCH for a handled type with no
// conversion, such as a number to VT_DISPATCH, and DISP_E_BADVARTYPE for a type the conversion
// does not take at all, such as VT_CY or a by-reference target.
TEST(VariantChangeType, FollowsTheRulesForEmptyNullAndErrorValues) {
  const Coercion cases[] = {
      {Variant(), VT_I4, S_OK, int(0)},
      {Variant(), VT_R8, S_OK, 0.0},
      {Variant(), VT_BOOL, S_OK, false},
      {Variant(), VT_NULL, S_OK, Variant::Null()},
      {Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Variant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
      {Variant::Null(), VT_NULL, S_OK, Variant::Null()},
      {Variant::Null(), VT_EMPTY, S_OK, Variant()},
      {Text(u"x"), VT_EMPTY, S_OK, Variant()},
      {int(3), VT_NULL, DISP_E_TYPEMISMATCH, {}},
      {Variant::Error(E_FAIL), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Variant::Error(E_FAIL), VT_ERROR, S_OK, Variant::Error(E_FAIL)},
      {int(3), VT_ERROR, DISP_E_TYPEMISMATCH, {}},
      {int(3), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
      {int(3), VT_BYREF | VT_I4, DISP_E_BADVARTYPE, {}},
      {int(3), VT_CY, DISP_E_BADVARTYPE, {}},
      {IntegerOf(VT_CY, 3), VT_I4, DISP_E_BADVARTYPE, {}},
  };
  for (const Coercion &c : cases)
    Check(c);
}

// A reference is followed to the stored value, which then converts by the ordinary rules: the
// variant holding the text "2.5" gives the real 2.5, or 2 as VT_I2.
TEST(VariantChangeType, ReadsThroughReferences) {
  short i2 = 7;
  BSTR text = SysAllocString(u"12");
  Variant inner = Text(u"2.5");
  Variant byI2, byText, byVariant;
  byI2.vt = VT_BYREF | VT_I2;
  byI2.piVal = &i2;
  byText.vt = VT_BYREF | VT_BSTR;
  byText.pbstrVal = &text;
  byVariant.vt = VT_BYREF | VT_VARIANT;
  byVariant.pvarVal = &inner;
  // Copying a by-reference variant into a row copies only the pointer, so i2, text and inner must
  // stay alive until the loop has finished.
  const Coercion cases[] = {
      {byI2, VT_I4, S_OK, int(7)},    {byI2, VT_BSTR, S_OK, Text(u"7")},
      {byText, VT_I4, S_OK, int(12)}, {byText, VT_BSTR, S_OK, Text(u"12")},
      {byVariant, VT_R8, S_OK, 2.5},  {byVariant, VT_I2, S_OK, short(2)},
  };
  for (const Coercion &c : cases)
    Check(c);
  // The referenced storage stays the caller's.
  EXPECT_EQ(BstrView(text), u"12");
  // The variants never owned this string, so it is freed here, once, after the last read through
  // the reference.
  SysFreeString(text);
}

// Source and destination are the same variant here, so the old value must remain readable until
// the new one is ready. The text "3.5" becomes 4 by rounding to even, and then the text "4".
TEST(VariantChangeType, ConvertsInPlace) {
  Variant v = Text(u"3.5");
  ASSERT_EQ(v.ChangeType(VT_I2), S_OK);
  EXPECT_TRUE(SameVariant(v, Variant(short(4))));
  ASSERT_EQ(v.ChangeType(VT_BSTR), S_OK);
  EXPECT_EQ(BstrView(v.bstrVal), u"4");
  // An array of bytes is a type the library handles, so the refusal is a type mismatch, and the
  // text survives it.
  EXPECT_EQ(v.ChangeType(VT_UI1 | VT_ARRAY), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(BstrView(v.bstrVal), u"4");
}

// An object whose default value (DISPID_VALUE) is 42.
class ValueObject : public ComObject<IDispatch> {
public:
  HRESULT GetTypeInfoCount(UINT *n) override { return *n = 0, S_OK; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *, VARIANT *result, EXCEPINFO *,
                 UINT *) override {
    // Only a property read of the default member is answered, which is the request a conversion to
    // a plain value has to make.
    if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_I4;
    result->lVal = 42;
    return S_OK;
  }
};

// An object with no IDispatch.
class PlainObject : public ComObject<IUnknown> {};

// Getting a value out of an object takes an IDispatch variant: the same object held as IUnknown is
// a type mismatch for VT_I4. Changing between the two interface types asks the object itself, so
// PlainObject answers E_NOINTERFACE. A null IUnknown still converts to a null IDispatch, but a
// null IDispatch has no default value to read.
TEST(VariantChangeType, ConvertsObjectsByInterfaceAndDefaultValue) {
  ComPtr<ValueObject> object = MakeCom<ValueObject>();
  ComPtr<PlainObject> plain = MakeCom<PlainObject>();
  {
    // The inner scope destroys these variants and the table rows, with the references they hold,
    // before the counts are checked below.
    const Variant asDispatch(static_cast<IDispatch *>(object.Get()));
    const Variant asUnknown(object->GetUnknown());
    const Variant plainUnknown(plain->GetUnknown());
    const Coercion cases[] = {
        {asDispatch, VT_I4, S_OK, int(42)},
        {asDispatch, VT_BSTR, S_OK, Text(u"42")},
        {asDispatch, VT_I4, DISP_E_TYPEMISMATCH, {}, VARIANT_NOVALUEPROP},
        {asDispatch, VT_UNKNOWN, S_OK, asUnknown},
        {asUnknown, VT_DISPATCH, S_OK, asDispatch},
        {asUnknown, VT_I4, DISP_E_TYPEMISMATCH, {}},
        {plainUnknown, VT_DISPATCH, E_NOINTERFACE, {}},
        {Variant(static_cast<IDispatch *>(nullptr)), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant(static_cast<IUnknown *>(nullptr)), VT_DISPATCH, S_OK,
         Variant(static_cast<IDispatch *>(nullptr))},
    };
    for (const Coercion &c : cases)
      Check(c);
  }
  // Only the ComPtr's own reference is left.
  EXPECT_EQ(object->RefCount(), 1u) << "every reference a conversion took is given back";
  EXPECT_EQ(plain->RefCount(), 1u);
}

// The object's reference count traces ownership: 1 from MakeCom, 2 with withObject, 3 while copy
// also holds it, 2 once copy is overwritten by the array, and 1 after the final Clear.
TEST(VariantCopy, CopiesDeeplyAndClearFreesWhatTheVariantOwns) {
  ComPtr<PlainObject> object = MakeCom<PlainObject>();
  // Two elements with indices 0 and 1. Only index 1 is filled, so the other one stays a null
  // string.
  SAFEARRAY *array = SafeArrayCreateVector(VT_BSTR, 0, 2);
  const LONG one = 1;
  Bstr second(u"second");
  ASSERT_EQ(SafeArrayPutElement(array, &one, second.Get()), S_OK);
  // The variant takes over the array without copying it, so the test does not destroy the array
  // itself.
  Variant withArray = Variant::AdoptArray(array, VT_BSTR);
  // The length is given explicitly, because a string built from the bare literal would stop at the
  // embedded NUL.
  Variant withText = Text(std::u16string(u"a\0b", 3));
  Variant withObject(object->GetUnknown());
  EXPECT_EQ(object->RefCount(), 2u);

  Variant copy;
  ASSERT_EQ(VariantCopy(&copy, &withText), S_OK);
  // Different addresses show that each variant has its own string to free.
  EXPECT_NE(copy.bstrVal, withText.bstrVal);
  EXPECT_EQ(BstrView(copy.bstrVal), std::u16string_view(u"a\0b", 3)) << "embedded NULs survive";
  ASSERT_EQ(VariantCopy(&copy, &withObject), S_OK) << "the old value is freed first";
  EXPECT_EQ(object->RefCount(), 3u);
  ASSERT_EQ(VariantCopy(&copy, &withArray), S_OK);
  EXPECT_EQ(object->RefCount(), 2u);
  EXPECT_NE(copy.parray, array);
  BSTR element = nullptr;
  // The element is handed out as a new string that belongs to the caller, hence the SysFreeString
  // below.
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &one, &element), S_OK);
  EXPECT_EQ(BstrView(element), u"second");
  SysFreeString(element);

  EXPECT_EQ(VariantCopy(&copy, &copy), S_OK) << "a copy onto itself changes nothing";
  EXPECT_EQ(copy.vt, VT_ARRAY | VT_BSTR);

  // VT_CY is a type the library refuses, so it serves to make both the copy and the clear fail.
  Variant bad = IntegerOf(VT_CY, 1);
  EXPECT_EQ(VariantCopy(&copy, &bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(copy.vt, VT_ARRAY | VT_BSTR) << "a refused copy leaves the destination alone";
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  // VariantClear will not reset a type it refuses, so the type is set to empty by hand.
  bad.vt = VT_EMPTY;

  // A locked array cannot be destroyed. The failed clear must leave the variant holding it,
  // otherwise the unlock and the second clear would have nothing to work on.
  ASSERT_EQ(SafeArrayLock(copy.parray), S_OK);
  EXPECT_EQ(VariantClear(&copy), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnlock(copy.parray), S_OK);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);
  withObject.Clear();
  EXPECT_EQ(object->RefCount(), 1u);
}

// VariantCopy duplicates the reference itself, while VariantCopyInd follows it and produces an
// independent value of the plain type.
TEST(VariantCopyInd, ReplacesAReferenceByACopyOfItsValue) {
  BSTR text = SysAllocString(u"ş");
  Variant byText;
  byText.vt = VT_BYREF | VT_BSTR;
  byText.pbstrVal = &text;
  Variant copy;
  ASSERT_EQ(VariantCopy(&copy, &byText), S_OK);
  EXPECT_EQ(copy.vt, VT_BYREF | VT_BSTR) << "VariantCopy keeps the reference";
  EXPECT_EQ(copy.pbstrVal, &text);
  ASSERT_EQ(VariantCopyInd(&copy, &byText), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, text);
  EXPECT_EQ(BstrView(copy.bstrVal), u"ş");
  SysFreeString(text);

  Variant inner = 2.5;
  Variant byVariant;
  byVariant.vt = VT_BYREF | VT_VARIANT;
  byVariant.pvarVal = &inner;
  // Source and destination are one variant, which works only if the referenced value is copied
  // before the destination is cleared.
  ASSERT_EQ(VariantCopyInd(&byVariant, &byVariant), S_OK) << "in place";
  EXPECT_TRUE(SameVariant(byVariant, Variant(2.5)));

  // This builds a chain of two references, nested to byVariant to inner. Only a single level may
  // be followed.
  Variant nested;
  nested.vt = VT_BYREF | VT_VARIANT;
  nested.pvarVal = &byVariant;
  byVariant.vt = VT_BYREF | VT_VARIANT;
  byVariant.pvarVal = &inner;
  EXPECT_EQ(VariantCopyInd(&copy, &nested), E_INVALIDARG) << "a reference to a reference";
  byVariant.vt = VT_EMPTY;
  nested.vt = VT_EMPTY;
}

// The C++ type of the argument alone picks the variant type, so 1, 1u and 1LL give three different
// ones. A missing argument is an error variant with a reserved code.
TEST(VariantHolder, TakesTheTypeOfTheValueItIsMadeFrom) {
  const std::pair<Variant, VARTYPE> cases[] = {
      {Variant(true), VT_BOOL},       {Variant(std::uint8_t(1)), VT_UI1},
      {Variant(short(1)), VT_I2},     {Variant(1), VT_I4},
      {Variant(1u), VT_UI4},          {Variant(1LL), VT_I8},
      {Variant(1.0f), VT_R4},         {Variant(1.0), VT_R8},
      {Variant(u"x"), VT_BSTR},       {Variant::FromUtf8("x"), VT_BSTR},
      {Variant::Missing(), VT_ERROR}, {Variant::Null(), VT_NULL},
  };
  for (const auto &[v, vt] : cases)
    EXPECT_EQ(v.vt, vt) << Describe(v);
  EXPECT_EQ(Variant(true).boolVal, VARIANT_TRUE);
  EXPECT_EQ(Variant::Missing().scode, DISP_E_PARAMNOTFOUND);

  Variant a = Variant::FromUtf8("İzmir");
  Variant b = a;
  EXPECT_NE(a.bstrVal, b.bstrVal);
  Variant c = std::move(a);
  // A move hands over the string and leaves the source empty, so only one of the two frees it.
  EXPECT_EQ(a.vt, VT_EMPTY);
  std::string utf8;
  ASSERT_EQ(c.Get(&utf8), S_OK);
  EXPECT_EQ(utf8, "İzmir");
  double d = 0;
  EXPECT_EQ(c.Get(&d), DISP_E_TYPEMISMATCH);
  short s = 0;
  // Get converts by the same rules as VariantChangeType, so "12.5" rounds to the even 12.
  ASSERT_EQ(Variant(u"12.5").Get(&s), S_OK);
  EXPECT_EQ(s, 12);
}

} // namespace
} // namespace platform::com

/*
 * Exercises the SAFEARRAY functions: bounds and their limits, the layout and locking of the data,
 * and the ownership of elements that need freeing. The arrays are raw pointers, so each one
 * created must be destroyed by the test, after its data has been unlocked. Ownership is observed
 * through the reference count of a Counted object held in an array.
 */
#include "com_test_util.h"

namespace platform::com {
namespace {

// Adds nothing to ComObject; it is there for its reference count.
class Counted : public ComObject<IUnknown> {};

TEST(SafeArray, ReportsTheBoundsOfEachDimension) {
  // Rows 1..3, columns -2..1.
  const SAFEARRAYBOUND bounds[] = {{3, 1}, {4, -2}};
  SAFEARRAY *array = SafeArrayCreate(VT_I4, 2, bounds);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayGetDim(array), 2u);
  EXPECT_EQ(SafeArrayGetElemsize(array), 4u);
  VARTYPE vt = VT_EMPTY;
  ASSERT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
  EXPECT_EQ(vt, VT_I4);
  struct Bound {
    UINT dim;
    HRESULT hr;
    LONG lower, upper;
  };
  // Dimensions are numbered from 1, which makes 0 and 3 the nearest invalid ones.
  const Bound expected[] = {
      {1, S_OK, 1, 3}, {2, S_OK, -2, 1}, {0, DISP_E_BADINDEX, 0, 0}, {3, DISP_E_BADINDEX, 0, 0}};
  for (const Bound &b : expected) {
    // Starts at a value that no bound has, so an output left unwritten would be noticed.
    LONG lower = 99, upper = 99;
    EXPECT_EQ(SafeArrayGetLBound(array, b.dim, &lower), b.hr) << b.dim;
    EXPECT_EQ(SafeArrayGetUBound(array, b.dim, &upper), b.hr) << b.dim;
    if (SUCCEEDED(b.hr)) {
      EXPECT_EQ(lower, b.lower);
      EXPECT_EQ(upper, b.upper);
    }
  }
  // The descriptor keeps the bounds last dimension first.
  EXPECT_EQ(array->rgsabound[0].cElements, 4u);
  EXPECT_EQ(array->rgsabound[0].lLbound, -2);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);

  SAFEARRAY *empty = SafeArrayCreateVector(VT_I4, 0, 0);
  ASSERT_NE(empty, nullptr);
  LONG upper = 0;
  ASSERT_EQ(SafeArrayGetUBound(empty, 1, &upper), S_OK);
  EXPECT_EQ(upper, -1) << "an empty array's upper bound is below its lower bound";
  EXPECT_EQ(SafeArrayDestroy(empty), S_OK);

  EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, bounds), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, bounds), nullptr);
  // 0x10000 times 0x10000 is 2 to the power of 32, which would wrap to 0 in 32 bits; the size has
  // to be checked, or a tiny block would pass for a huge array.
  const SAFEARRAYBOUND huge[] = {{0x10000, 0}, {0x10000, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, huge), nullptr) << "more than fits in 32 bits";
}

TEST(SafeArray, StoresTwoDimensionsFirstIndexFastest) {
  const SAFEARRAYBOUND bounds[] = {{2, 0}, {3, 10}}; // 2 rows, columns 10..12
  SAFEARRAY *array = SafeArrayCreate(VT_I2, 2, bounds);
  for (LONG row = 0; row < 2; ++row)
    for (LONG column = 10; column < 13; ++column) {
      const LONG index[] = {row, column};
      short value = short(row * 100 + column);
      ASSERT_EQ(SafeArrayPutElement(array, index, &value), S_OK);
    }
  short *data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void **>(&data)), S_OK);
  // The element at (row, column) lies at row + 2 * (column - 10), so 112, from row 1 and column
  // 12, is at 1 + 4 = 5, the last place.
  const short expected[] = {10, 110, 11, 111, 12, 112};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(data[i], expected[i]) << i;
  // A refused destroy leaves the array intact, and it is used again below.
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED) << "while its data is accessed";
  ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED) << "unlocked once too often";

  // Each index misses by one, at either end of either dimension.
  const LONG outside[][2] = {{2, 10}, {-1, 10}, {0, 9}, {0, 13}};
  for (const auto &index : outside) {
    short value = 0;
    EXPECT_EQ(SafeArrayGetElement(array, index, &value), DISP_E_BADINDEX);
  }
  const LONG last[] = {1, 12};
  short value = 0;
  ASSERT_EQ(SafeArrayGetElement(array, last, &value), S_OK);
  EXPECT_EQ(value, 112);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, CopiesTextObjectAndVariantElementsAndFreesThem) {
  ComPtr<Counted> object = MakeCom<Counted>();
  SAFEARRAY *texts = SafeArrayCreateVector(VT_BSTR, 1, 2);
  SAFEARRAY *objects = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
  SAFEARRAY *variants = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  const LONG first = 1, zero = 0, one = 1;

  Bstr text(u"Çeşme");
  // A BSTR or an interface pointer is passed itself, not its address, unlike numbers and VARIANTs.
  // SafeArrayGetElement takes the address of the receiving variable in every case.
  ASSERT_EQ(SafeArrayPutElement(texts, &first, text.Get()), S_OK);
  BSTR got = nullptr;
  ASSERT_EQ(SafeArrayGetElement(texts, &first, &got), S_OK);
  EXPECT_NE(got, text.Get()) << "the caller gets its own copy";
  EXPECT_EQ(BstrView(got), u"Çeşme");
  SysFreeString(got);
  ASSERT_EQ(SafeArrayPutElement(texts, &first, nullptr), S_OK) << "replacing frees the old text";
  ASSERT_EQ(SafeArrayGetElement(texts, &first, &got), S_OK);
  EXPECT_EQ(got, nullptr);

  ASSERT_EQ(SafeArrayPutElement(objects, &zero, object->GetUnknown()), S_OK);
  // One reference is the test's own and one the array's; reading the element adds a third, which
  // the caller must release.
  EXPECT_EQ(object->RefCount(), 2u);
  IUnknown *held = nullptr;
  ASSERT_EQ(SafeArrayGetElement(objects, &zero, &held), S_OK);
  EXPECT_EQ(object->RefCount(), 3u);
  held->Release();
  // The new reference and the released old one cancel out, so the count stays at 2.
  ASSERT_EQ(SafeArrayPutElement(objects, &zero, object->GetUnknown()), S_OK) << "onto itself";
  EXPECT_EQ(object->RefCount(), 2u);

  Variant shape(7);
  Variant point(short(2));
  ASSERT_EQ(SafeArrayPutElement(variants, &zero, &shape), S_OK);
  ASSERT_EQ(SafeArrayPutElement(variants, &one, &point), S_OK);
  Variant element;
  ASSERT_EQ(SafeArrayGetElement(variants, &one, &element), S_OK);
  EXPECT_TRUE(testing::SameVariant(element, point));

  SAFEARRAY *copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(objects, &copy), S_OK);
  // The copy holds its own reference, which goes when the copy is destroyed, before the original
  // gives up its own.
  EXPECT_EQ(object->RefCount(), 3u);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(objects), S_OK);
  EXPECT_EQ(object->RefCount(), 1u) << "destroying an array releases its objects";
  EXPECT_EQ(SafeArrayDestroy(texts), S_OK);
  EXPECT_EQ(SafeArrayDestroy(variants), S_OK);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

} // namespace
} // namespace platform::com

/*
 * Tests how property values are kept, from the bytes up. A memory stream is checked first, then
 * the encoding of single variants on it, then a property bag that stores values by name. At the
 * end a table of properties ties these together: saving reads each property through the object's
 * IDispatch and writes it to a stream or a bag, and loading puts it back the same way. The two
 * stores treat trouble differently: a stream load stops at the first error, while a bag load skips
 * what it cannot use and carries on.
 */
#include "com_test_util.h"

#include <string>
#include <vector>

namespace platform::com {
namespace {

using testing::Describe;
using testing::SameVariant;
using Bytes = std::vector<std::uint8_t>;

// Wraps the integer unions that IStream::Seek needs. The position is stored even when the seek
// fails, and is then 0 unless the stream itself wrote one.
HRESULT Seek(IStream *s, long long move, DWORD origin, ULONGLONG *position = nullptr) {
  LARGE_INTEGER m;
  m.QuadPart = move;
  ULARGE_INTEGER p{};
  const HRESULT hr = s->Seek(m, origin, &p);
  if (position) *position = p.QuadPart;
  return hr;
}

TEST(MemoryStream, ReadsWritesAndSeeksAsAStreamDoes) {
  ComPtr<MemoryStream> stream = MakeCom<MemoryStream>();
  ULONG done = 0;
  ASSERT_EQ(stream->Write("abcdef", 6, &done), S_OK);
  EXPECT_EQ(done, 6u);
  ULONGLONG position = 0;
  // Two back from 6 is 4, which leaves "ef" to read.
  ASSERT_EQ(Seek(stream.Get(), -2, STREAM_SEEK_CUR, &position), S_OK);
  EXPECT_EQ(position, 4u);
  char buffer[8] = {};
  ASSERT_EQ(stream->Read(buffer, 8, &done), S_OK) << "a short read at the end is no error";
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  ASSERT_EQ(stream->Read(buffer, 8, &done), S_OK);
  EXPECT_EQ(done, 0u);
  // Seven back from an end at 6 would be -1, before the start.
  EXPECT_EQ(Seek(stream.Get(), -7, STREAM_SEEK_END), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Position(), 6u) << "a refused seek does not move";
  // 3 is not one of the three origins, which are 0, 1 and 2.
  EXPECT_EQ(Seek(stream.Get(), 0, 3), STG_E_INVALIDFUNCTION);
  // Moving past the end is allowed and adds nothing by itself; the write that follows fills bytes
  // 6 and 7 with zeros and puts X at 8.
  ASSERT_EQ(Seek(stream.Get(), 2, STREAM_SEEK_END), S_OK);
  ASSERT_EQ(stream->Write("X", 1, &done), S_OK);
  EXPECT_EQ(stream->Bytes(), (Bytes{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'X'}))
      << "the gap is zeros";

  ComPtr<IStream> clone;
  ASSERT_EQ(stream->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(Seek(clone.Get(), 1, STREAM_SEEK_SET), S_OK);
  EXPECT_EQ(stream->Position(), 9u) << "a clone has its own position";
  ASSERT_EQ(clone->Write("B", 1, &done), S_OK);
  EXPECT_EQ(stream->Bytes()[1], 'B') << "and shares the bytes";

  ComPtr<MemoryStream> target = MakeCom<MemoryStream>();
  ASSERT_EQ(Seek(stream.Get(), 3, STREAM_SEEK_SET), S_OK);
  ULARGE_INTEGER want, read, written;
  // Asks for far more than there is: from position 3 of 9 only 6 bytes remain, and copying fewer
  // is still a success.
  want.QuadPart = 100;
  ASSERT_EQ(stream->CopyTo(target.Get(), want, &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 6u);
  EXPECT_EQ(written.QuadPart, 6u);
  EXPECT_EQ(target->Bytes(), (Bytes{'d', 'e', 'f', 0, 0, 'X'}));

  ULARGE_INTEGER size;
  size.QuadPart = 2;
  ASSERT_EQ(stream->SetSize(size), S_OK);
  STATSTG stat{};
  // STATFLAG_NONAME asks for no name, so there is no string to free afterwards.
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.cbSize.QuadPart, 2u);
  // One byte over the limit is refused, both as a size and, below, as a position to seek to.
  size.QuadPart = kMaxMemoryStreamSize + 1;
  EXPECT_EQ(stream->SetSize(size), STG_E_MEDIUMFULL);
  EXPECT_EQ(Seek(stream.Get(), (long long)kMaxMemoryStreamSize + 1, STREAM_SEEK_SET),
            STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->LockRegion(size, size, 0), STG_E_INVALIDFUNCTION);
}

TEST(VariantStream, WritesEachValueAsItsTypeAndLittleEndianBytes) {
  struct Case {
    Variant value;
    Bytes bytes;
  };
  // A value starts with its type in two bytes, low byte first. Text then has a four-byte count of
  // bytes that includes the closing NUL: "Aş" is three units, so 6. Empty text still has its NUL
  // and counts 2, while a null BSTR counts 0, which keeps the two apart in the stream.
  const Case cases[] = {
      {Variant(), {0x00, 0x00}},
      {Variant(short(-2)), {0x02, 0x00, 0xFE, 0xFF}},
      {Variant(0x01020304), {0x03, 0x00, 0x04, 0x03, 0x02, 0x01}},
      {Variant(true), {0x0B, 0x00, 0xFF, 0xFF}},
      {Variant(std::uint8_t(7)), {0x11, 0x00, 0x07}},
      {Variant(1.0), {0x05, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {Variant(0xFFFFFFu), {0x13, 0x00, 0xFF, 0xFF, 0xFF, 0x00}},
      {Variant(u"Aş"), {0x08, 0x00, 0x06, 0, 0, 0, 0x41, 0x00, 0x5F, 0x01, 0x00, 0x00}},
      {Variant(std::u16string_view()), {0x08, 0x00, 0x02, 0, 0, 0, 0x00, 0x00}},
      {[] {
         Variant null;
         null.vt = VT_BSTR; // a null BSTR
         return null;
       }(),
       {0x08, 0x00, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(Describe(c.value));
    ComPtr<MemoryStream> stream = MakeCom<MemoryStream>();
    ASSERT_EQ(WriteVariantToStream(stream.Get(), c.value), S_OK);
    EXPECT_EQ(stream->Bytes(), c.bytes);
    // Reads from the expected bytes and not from what was just written, so a mistake shared by
    // writer and reader cannot hide.
    ComPtr<MemoryStream> back = MakeCom<MemoryStream>(c.bytes);
    Variant read;
    ASSERT_EQ(ReadVariantFromStream(back.Get(), &read, c.value.vt), S_OK);
    EXPECT_TRUE(SameVariant(read, c.value));
    // The reader must stop exactly at the end of the value, because the next one starts there with
    // nothing in between.
    EXPECT_EQ(back->Position(), c.bytes.size());
  }
  ComPtr<MemoryStream> stream = MakeCom<MemoryStream>();
  Variant object(static_cast<IUnknown *>(stream.Get()));
  EXPECT_EQ(WriteVariantToStream(stream.Get(), object), DISP_E_BADVARTYPE);
  object.Clear();
  Variant array = Variant::AdoptArray(SafeArrayCreateVector(VT_I4, 0, 1), VT_I4);
  EXPECT_EQ(WriteVariantToStream(stream.Get(), array), DISP_E_BADVARTYPE);
  // An unsupported value is refused before its type is written, so no stray bytes are left in the
  // stream.
  EXPECT_TRUE(stream->Bytes().empty());
}

TEST(VariantStream, RefusesTruncatedMalformedAndWrongTypedData) {
  struct Case {
    const char *what;
    Bytes bytes;
    VARTYPE expected;
    HRESULT hr;
  };
  // VT_EMPTY as the expected type accepts any type that can be stored. The huge count is
  // 0xFFFFFFFE, which is even, so it has to be caught by the two bytes that are really there. The
  // array and reference types are I4 with the flags 0x2000 and 0x4000 added.
  const Case cases[] = {
      {"nothing", {}, VT_EMPTY, E_FAIL},
      {"half a type", {0x03}, VT_EMPTY, E_FAIL},
      {"half an I4", {0x03, 0x00, 0x01, 0x02, 0x03}, VT_EMPTY, E_FAIL},
      {"half an R8", {0x05, 0x00, 0, 0, 0, 0}, VT_R8, E_FAIL},
      {"a text count without text", {0x08, 0x00, 0x04, 0, 0, 0, 0x41, 0x00}, VT_BSTR, E_FAIL},
      {"an odd text count", {0x08, 0x00, 0x03, 0, 0, 0, 0x41, 0x00, 0x00}, VT_BSTR, E_FAIL},
      {"a text without its NUL", {0x08, 0x00, 0x02, 0, 0, 0, 0x41, 0x00}, VT_BSTR, E_FAIL},
      {"a huge text count", {0x08, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x41, 0x00}, VT_BSTR, E_FAIL},
      {"an object", {0x09, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}, VT_EMPTY, DISP_E_BADVARTYPE},
      {"an array", {0x03, 0x20, 0, 0, 0, 0}, VT_EMPTY, DISP_E_BADVARTYPE},
      {"a reference", {0x03, 0x40, 0, 0, 0, 0}, VT_EMPTY, DISP_E_BADVARTYPE},
      {"a currency", {0x06, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}, VT_EMPTY, DISP_E_BADVARTYPE},
      {"an I4 where an I2 belongs", {0x03, 0x00, 1, 0, 0, 0}, VT_I2, DISP_E_TYPEMISMATCH},
      {"a text where a BOOL belongs", {0x08, 0x00, 0, 0, 0, 0}, VT_BOOL, DISP_E_TYPEMISMATCH},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<MemoryStream> stream = MakeCom<MemoryStream>(c.bytes);
    // Filled beforehand so that a failing read that touched its output would show.
    Variant result(u"untouched");
    EXPECT_EQ(testing::Hex(ReadVariantFromStream(stream.Get(), &result, c.expected)),
              testing::Hex(c.hr));
    EXPECT_EQ(BstrView(result.bstrVal), u"untouched");
  }
}

// Keeps copies of the name and the code, since both belong to the caller.
class ErrorLog : public ComObject<IErrorLog> {
public:
  std::vector<std::pair<std::u16string, SCODE>> errors;
  HRESULT AddError(LPCOLESTR name, EXCEPINFO *info) override {
    errors.emplace_back(name, info->scode);
    return S_OK;
  }
};

TEST(PropertyBag, ReadsValuesAsTheTypeAskedForAndReportsWhatItCannot) {
  ComPtr<PropertyBag> bag = MakeCom<PropertyBag>();
  ComPtr<ErrorLog> log = MakeCom<ErrorLog>();
  short inner = 5;
  // A reference to inner. The bag has to store the value behind it, so changing inner to 6 after
  // the write must not show up later.
  Variant byRef;
  byRef.vt = VT_BYREF | VT_I2;
  byRef.piVal = &inner;
  ASSERT_EQ(bag->Write(u"GridOn", &byRef), S_OK);
  inner = 6;
  Variant text(u"abc"), number(u"12.5");
  ASSERT_EQ(bag->Write(u"Caption", &text), S_OK);
  ASSERT_EQ(bag->Write(u"GridWidth", &number), S_OK);
  Variant bad = testing::IntegerOf(VT_CY, 1);
  EXPECT_EQ(bag->Write(u"Money", &bad), DISP_E_BADVARTYPE);
  bad.vt = VT_EMPTY;

  struct Case {
    const char16_t *name;
    VARTYPE asked;
    HRESULT hr;
    Variant expected;
  };
  // Asking for VT_EMPTY returns the value as stored. "12.5" read as an I2 gives 12, as halves
  // round to the even number. A value that does not convert gives E_FAIL, a missing one
  // E_INVALIDARG.
  const Case cases[] = {
      {u"gridon", VT_I4, S_OK, 5}, // names ignore case; the copy was taken at writing
      {u"GridWidth", VT_R8, S_OK, 12.5},
      {u"GridWidth", VT_EMPTY, S_OK, u"12.5"},
      {u"GridWidth", VT_I2, S_OK, short(12)},
      {u"Caption", VT_I4, E_FAIL, {}},
      {u"Missing", VT_I4, E_INVALIDARG, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Describe(Variant(c.name)));
    VARIANT value;
    VariantInit(&value);
    // The type going in tells Read what to convert to, which is why a raw VARIANT is prepared by
    // hand.
    value.vt = c.asked;
    EXPECT_EQ(bag->Read(c.name, &value, log.Get()), c.hr);
    if (SUCCEEDED(c.hr)) {
      // Takes over the value read, so a string in it is freed when owned goes out of scope.
      Variant owned = Variant::Adopt(&value);
      EXPECT_TRUE(SameVariant(owned, c.expected));
    }
  }
  ASSERT_EQ(log->errors.size(), 1u) << "only the value that did not convert is reported";
  EXPECT_EQ(log->errors[0].first, u"Caption");
  EXPECT_EQ(log->errors[0].second, DISP_E_TYPEMISMATCH);
  // The refused Money value left no entry behind.
  EXPECT_EQ(bag->Entries().size(), 3u);
  EXPECT_TRUE(bag->Remove(u"CAPTION"));
  EXPECT_EQ(bag->Find(u"Caption"), nullptr);
}

// An object with four properties behind IDispatch, recording its setters.
class Settings : public ComObject<IDispatch> {
public:
  short mode = 0;
  double width = 0;
  Bstr name;
  bool on = false;
  // Ids in the order their values were accepted; a refused or unconvertible value is not listed.
  std::vector<DISPID> puts;

  HRESULT GetTypeInfoCount(UINT *n) override { return *n = 0, S_OK; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                 EXCEPINFO *, UINT *argErr) override {
    if (flags & DISPATCH_PROPERTYGET) {
      Variant v;
      switch (id) {
      case 1:
        v = Variant(mode);
        break;
      case 2:
        v = Variant(width);
        break;
      case 3:
        v = Variant(name.View());
        break;
      case 4:
        v = Variant(on);
        break;
      default:
        return DISP_E_MEMBERNOTFOUND;
      }
      // Hands the value over to the caller, who must clear it; v is left with nothing to free.
      v.Detach(result);
      return S_OK;
    }
    // Indexed by property id. Ids start at 1, so slot 0 is only a filler, and the range check
    // below has to come before the lookup.
    const VARTYPE types[] = {VT_EMPTY, VT_I2, VT_R8, VT_BSTR, VT_BOOL};
    if (id < 1 || id > 4) return DISP_E_MEMBERNOTFOUND;
    // Stands in for a setter that rejects its value; nothing is converted or recorded by then.
    if (id == 2 && refuseWidth) return E_INVALIDARG;
    Variant v;
    // The value may arrive as another type and is converted to the property's own, so the switch
    // below can read the matching union member directly.
    const HRESULT hr = GetPropertyPutValue(params, types[id], &v, argErr);
    if (FAILED(hr)) return hr;
    puts.push_back(id);
    switch (id) {
    case 1:
      mode = v.iVal;
      break;
    case 2:
      width = v.dblVal;
      break;
    case 3:
      name = Bstr(BstrView(v.bstrVal));
      break;
    default:
      // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE and not against 1.
      on = v.boolVal != VARIANT_FALSE;
      break;
    }
    return S_OK;
  }
  bool refuseWidth = false;
};

// The order of the rows is part of the stream format: a stream holds only types and values,
// without names or ids, so moving a row or changing its type makes saved streams unreadable. A bag
// finds values by name instead.
constexpr PersistedProperty kProperties[] = {
    {u"ViewSnapMode", 1, VT_I2},
    {u"GridWidth", 2, VT_R8},
    {u"Caption", 3, VT_BSTR},
    {u"GridOn", 4, VT_BOOL},
};

TEST(PropertyMap, SavesAndLoadsThroughTheObjectsOwnAccessorsInTableOrder) {
  ComPtr<Settings> original = MakeCom<Settings>();
  original->mode = 1;
  original->width = 2.5;
  original->name = Bstr(u"Kıyı");
  original->on = true;
  ComPtr<MemoryStream> stream = MakeCom<MemoryStream>();
  ASSERT_EQ(SavePropertiesToStream(original.Get(), kProperties, stream.Get()), S_OK);
  // The text count 0x0A is four letters and a NUL at two bytes each.
  const Bytes expected = {0x02, 0x00, 0x01, 0x00,                            // I2 1
                          0x05, 0x00, 0,    0,    0, 0, 0,    0, 0x04, 0x40, // R8 2.5
                          0x08, 0x00, 0x0A, 0,    0, 0, 0x4B, 0, 0x31, 0x01,
                          0x79, 0,    0x31, 0x01, 0, 0, // "Kıyı"
                          0x0B, 0x00, 0xFF, 0xFF};      // BOOL true
  EXPECT_EQ(stream->Bytes(), expected);

  ComPtr<Settings> loaded = MakeCom<Settings>();
  ComPtr<MemoryStream> input = MakeCom<MemoryStream>(stream->Bytes());
  ASSERT_EQ(LoadPropertiesFromStream(loaded.Get(), kProperties, input.Get()), S_OK);
  EXPECT_EQ(loaded->puts, (std::vector<DISPID>{1, 2, 3, 4}));
  EXPECT_EQ(loaded->mode, 1);
  EXPECT_EQ(loaded->width, 2.5);
  EXPECT_EQ(loaded->name, u"Kıyı");
  EXPECT_TRUE(loaded->on);

  // Cut inside the text: the properties before it are loaded, then E_FAIL.
  ComPtr<Settings> partial = MakeCom<Settings>();
  // The I2 takes 4 bytes and the R8 10, so 20 bytes end right after the text's type and count,
  // before its first letter.
  ComPtr<MemoryStream> cut =
      MakeCom<MemoryStream>(Bytes(stream->Bytes().begin(), stream->Bytes().begin() + 20));
  EXPECT_EQ(LoadPropertiesFromStream(partial.Get(), kProperties, cut.Get()), E_FAIL);
  // What was loaded before the error stays set; nothing is rolled back.
  EXPECT_EQ(partial->puts, (std::vector<DISPID>{1, 2}));

  ComPtr<Settings> refusing = MakeCom<Settings>();
  refusing->refuseWidth = true;
  input = MakeCom<MemoryStream>(stream->Bytes());
  // The setter's own error comes back unchanged, and the properties after it are not tried.
  EXPECT_EQ(LoadPropertiesFromStream(refusing.Get(), kProperties, input.Get()), E_INVALIDARG);
  EXPECT_EQ(refusing->puts, (std::vector<DISPID>{1}));
}

TEST(PropertyMap, LoadsFromABagWhatItCanAndKeepsTheRest) {
  ComPtr<Settings> original = MakeCom<Settings>();
  original->mode = 1;
  original->width = 2.5;
  original->name = Bstr(u"Göl");
  ComPtr<PropertyBag> bag = MakeCom<PropertyBag>();
  ASSERT_EQ(SavePropertiesToBag(original.Get(), kProperties, bag.Get()), S_OK);
  ASSERT_EQ(bag->Entries().size(), 4u);
  // Entries keep the order of the table, so GridWidth comes second.
  EXPECT_EQ(bag->Entries()[1].first, u"GridWidth");
  EXPECT_TRUE(SameVariant(bag->Entries()[1].second, Variant(2.5)));

  bag->Set(u"GridWidth", Variant(u"wide")); // hand-edited into nonsense
  bag->Remove(u"GridOn");
  ComPtr<Settings> loaded = MakeCom<Settings>();
  // Both values differ from the ones saved (2.5 and false), so the checks below can tell a kept
  // value from a loaded one.
  loaded->width = 9;
  loaded->on = true;
  ComPtr<ErrorLog> log = MakeCom<ErrorLog>();
  // Succeeds although one value does not convert and another is missing.
  ASSERT_EQ(LoadPropertiesFromBag(loaded.Get(), kProperties, bag.Get(), log.Get()), S_OK);
  EXPECT_EQ(loaded->puts, (std::vector<DISPID>{1, 3}));
  EXPECT_EQ(loaded->width, 9) << "kept";
  EXPECT_TRUE(loaded->on) << "kept";
  EXPECT_EQ(loaded->name, u"Göl");
  // Only the nonsense width is reported; the missing GridOn is passed over without an entry.
  ASSERT_EQ(log->errors.size(), 1u);
  EXPECT_EQ(log->errors[0].first, u"GridWidth");
}

} // namespace
} // namespace platform::com

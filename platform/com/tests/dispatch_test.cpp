/*
 * Covers both ends of a late-bound call: the helpers a client uses to invoke methods and
 * properties, and those an object uses to look up names and unpack its arguments. For the client
 * side, a recording object keeps each call as it arrives, so the tests can inspect the order and
 * naming of the arguments. The object side is tested with hand-built DISPPARAMS and a small name
 * table. What both must agree on is that arguments travel in reverse, with named ones at the
 * front.
 */
#include "com_test_util.h"

#include <vector>

namespace platform::com {
namespace {

using testing::SameVariant;

// Records the last call it gets, exactly as it arrives.
class RecordingDispatch : public ComObject<IDispatch> {
public:
  DISPID dispid = 0;
  WORD flags = 0;
  std::vector<Variant> rgvarg; // as passed: reversed
  std::vector<DISPID> named;
  // Returned from every later call that asks for a result, until a test replaces it.
  Variant answer;

  HRESULT GetTypeInfoCount(UINT *n) override { return *n = 0, S_OK; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID, DISPID *ids) override {
    static constexpr DispatchName kNames[] = {{u"WorldLeft", 52}, {u"DrawLine", 200}};
    return GetIDsOfNamesFromTable(kNames, riid, names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD f, DISPPARAMS *params, VARIANT *result, EXCEPINFO *,
                 UINT *) override {
    dispid = id;
    flags = f;
    // Copied because the caller's arrays need only last for the duration of the call.
    rgvarg.assign(params->rgvarg, params->rgvarg + params->cArgs);
    named.assign(params->rgdispidNamedArgs, params->rgdispidNamedArgs + params->cNamedArgs);
    // A caller that wants no result passes null. The copy leaves answer intact for the next call.
    if (result != nullptr) VariantCopy(result, &answer);
    return S_OK;
  }
};

TEST(DispatchClient, PassesArgumentsReversedAsInvokeExpectsThem) {
  ComPtr<RecordingDispatch> object = MakeCom<RecordingDispatch>();
  object->answer = 17;
  Variant result;
  ASSERT_EQ(InvokeMethod(object.Get(), 200, {1, 2.5, u"three"}, &result), S_OK);
  EXPECT_EQ(object->dispid, 200);
  EXPECT_EQ(object->flags, DISPATCH_METHOD);
  ASSERT_EQ(object->rgvarg.size(), 3u);
  EXPECT_TRUE(SameVariant(object->rgvarg[0], Variant(u"three"))) << "the last argument first";
  EXPECT_TRUE(SameVariant(object->rgvarg[1], Variant(2.5)));
  EXPECT_TRUE(SameVariant(object->rgvarg[2], Variant(1)));
  EXPECT_TRUE(object->named.empty());
  EXPECT_TRUE(SameVariant(result, Variant(17)));

  ASSERT_EQ(PutProperty(object.Get(), 52, 100.5), S_OK);
  EXPECT_EQ(object->flags, DISPATCH_PROPERTYPUT);
  // A property put marks the new value as a named argument with DISPID_PROPERTYPUT, which sets it
  // apart from any index arguments.
  ASSERT_EQ(object->named, std::vector<DISPID>{DISPID_PROPERTYPUT});
  ASSERT_EQ(object->rgvarg.size(), 1u);
  EXPECT_TRUE(SameVariant(object->rgvarg[0], Variant(100.5)));

  // A parameterised property: the value first, named, then the index.
  ASSERT_EQ(PutProperty(object.Get(), 28, Variant(0x0000FFu), {short(3), short(4)}), S_OK);
  // The indexes (3, 4) follow the value in reverse, so the array reads value, 4, 3.
  ASSERT_EQ(object->rgvarg.size(), 3u);
  EXPECT_TRUE(SameVariant(object->rgvarg[0], Variant(0x0000FFu)));
  EXPECT_TRUE(SameVariant(object->rgvarg[1], Variant(short(4))));
  EXPECT_TRUE(SameVariant(object->rgvarg[2], Variant(short(3))));

  // The object answers with text, and GetPropertyAs converts it to the double the caller asked
  // for.
  object->answer = Variant(u"42.5");
  double left = 0;
  ASSERT_EQ(GetPropertyAs(object.Get(), 52, &left), S_OK);
  EXPECT_EQ(object->flags, DISPATCH_PROPERTYGET);
  EXPECT_TRUE(object->rgvarg.empty());
  EXPECT_EQ(left, 42.5);

  DISPID id = 0;
  ASSERT_EQ(GetDispatchId(object.Get(), u"worldleft", &id), S_OK) << "names ignore case";
  EXPECT_EQ(id, 52);
  EXPECT_EQ(GetDispatchId(object.Get(), u"WorldRight", &id), DISP_E_UNKNOWNNAME);
  // A failed lookup overwrites the 52 left by the previous one.
  EXPECT_EQ(id, DISPID_UNKNOWN);
  EXPECT_EQ(object->RefCount(), 1u);
}

TEST(DispGetParam, TakesNamedArgumentsFirstThenPositionalOnes) {
  // Called as F(4, <missing>, Third := "7.5") with a named argument for
  // position 2: rgvarg holds the named one first, then the positional one.
  Variant args[] = {Variant(u"7.5"), Variant(4)};
  DISPID named[] = {2};
  DISPPARAMS params{args, named, 2, 1};
  struct Case {
    UINT position;
    VARTYPE vt;
    HRESULT hr;
    Variant expected;
    // 99 means the index was left untouched. Otherwise it counts in rgvarg, not in parameter
    // positions: position 0 is the last of two elements, hence 1.
    UINT argErr;
  };
  // Position 1 was left out of the call and position 3 lies beyond it; both count as not found.
  // Converting "7.5" to a byte rounds to 8.
  const Case cases[] = {
      {0, VT_I2, S_OK, short(4), 99},
      {2, VT_R8, S_OK, 7.5, 99},
      {1, VT_I4, DISP_E_PARAMNOTFOUND, {}, 99},
      {3, VT_I4, DISP_E_PARAMNOTFOUND, {}, 99},
      {0, VT_DISPATCH, DISP_E_TYPEMISMATCH, {}, 1},
      {2, VT_UI1, S_OK, std::uint8_t(8), 99},
      {2, VT_BOOL, S_OK, true, 99},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.position);
    Variant value;
    UINT argErr = 99;
    EXPECT_EQ(DispGetParam(&params, c.position, c.vt, &value, &argErr), c.hr);
    EXPECT_EQ(argErr, c.argErr);
    if (SUCCEEDED(c.hr)) {
      EXPECT_TRUE(SameVariant(value, c.expected));
    }
  }
  // 70000 is above 32767, the largest I2, so the argument is found but cannot be converted.
  Variant overflow[] = {Variant(70000)};
  DISPPARAMS big{overflow, nullptr, 1, 0};
  Variant value;
  UINT argErr = 99;
  EXPECT_EQ(DispGetParam(&big, 0, VT_I2, &value, &argErr), DISP_E_OVERFLOW);
  EXPECT_EQ(argErr, 0u);

  // These params do carry a named argument, but its id is 2 and not DISPID_PROPERTYPUT, so there
  // is no value to put.
  EXPECT_EQ(GetPropertyPutValue(&params, VT_I4, &value, &argErr), DISP_E_PARAMNOTFOUND);
  Variant put[] = {Variant(u"3")};
  DISPID putName[] = {DISPID_PROPERTYPUT};
  DISPPARAMS putParams{put, putName, 1, 1};
  ASSERT_EQ(GetPropertyPutValue(&putParams, VT_I2, &value, &argErr), S_OK);
  EXPECT_TRUE(SameVariant(value, Variant(short(3))));
}

TEST(GetIDsOfNamesFromTable, AnswersMemberNamesAndRefusesTheRest) {
  static constexpr DispatchName kNames[] = {{u"CadLoad", 81}, {u"CadSave", 80}};
  // Held in strings of their own because LPOLESTR points to writable characters.
  std::u16string member = u"CADSAVE", parameter = u"FileName", unknown = u"CadSafe";
  LPOLESTR names[] = {member.data(), parameter.data()};
  DISPID ids[2] = {0, 0};
  EXPECT_EQ(GetIDsOfNamesFromTable(kNames, IID_NULL, names, 1, ids), S_OK);
  EXPECT_EQ(ids[0], 80);
  // The table knows members only, so a parameter name fails the whole call, yet each id is still
  // filled in.
  EXPECT_EQ(GetIDsOfNamesFromTable(kNames, IID_NULL, names, 2, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 80) << "the member is still named";
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  names[0] = unknown.data();
  EXPECT_EQ(GetIDsOfNamesFromTable(kNames, IID_NULL, names, 1, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  // The riid is reserved and must be IID_NULL; any other is refused whatever the names are.
  EXPECT_EQ(GetIDsOfNamesFromTable(kNames, IID_IDispatch, names, 1, ids), DISP_E_UNKNOWNINTERFACE);
}

} // namespace
} // namespace platform::com

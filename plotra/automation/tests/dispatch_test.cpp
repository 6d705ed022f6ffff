// IDispatch of the automation interface: names, the checks Invoke makes
// before any member runs, conversions it accepts, and how a member's answer
// reaches a dispatch caller.
#include "automation_test_support.h"

#include <cctype>

namespace plotra::automation::testing {
namespace {

using platform::com::ComPtr;
using platform::com::MakeCom;

// GetIDsOfNames takes pointers to writable text, so the name is passed by value and the call gets
// this function's own copy.
HRESULT IdOf(IDispatch *object, std::u16string name, DISPID *id) {
  LPOLESTR names[] = {name.data()};
  return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

// Each char becomes one UTF-16 unit without decoding, which is right only for ASCII names.
std::u16string Widen(std::string_view text) {
  return std::u16string(text.begin(), text.end());
}

TEST(GetIDsOfNames, AnswersEveryMemberNameWhateverItsCase) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  for (const MemberInfo &member : kMembers) {
    std::string lower(member.name), upper(member.name), mixed(member.name);
    // The third spelling alternates, starting with a capital: "CadLoad" becomes "CaDlOaD".
    for (std::size_t i = 0; i < mixed.size(); ++i) {
      lower[i] = char(std::tolower(lower[i]));
      upper[i] = char(std::toupper(upper[i]));
      mixed[i] = char(i % 2 ? std::tolower(mixed[i]) : std::toupper(mixed[i]));
    }
    for (const std::string &name : {std::string(member.name), lower, upper, mixed}) {
      // Zero is no member's identifier here, so a lookup that reports success without storing an
      // identifier would fail the comparison.
      DISPID id = 0;
      EXPECT_EQ(IdOf(object.Get(), Widen(name), &id), S_OK) << name;
      EXPECT_EQ(id, member.dispid) << name;
    }
  }
  // Every member the documented function order names is known.
  for (const std::string &function : DocumentedFunctionOrder()) {
    // Drops the kind in front of a property's name: "get WorldLeft" gives "WorldLeft". For a
    // method without such a word, find returns npos, and npos + 1 wraps to 0, so the whole name
    // stays.
    const std::string name = function.substr(function.find(' ') + 1);
    DISPID id = 0;
    // Only success is checked. The loop above can test nothing but what kMembers holds, so this
    // one finds a documented member absent from that table.
    EXPECT_EQ(IdOf(object.Get(), Widen(name), &id), S_OK) << name;
  }
}

TEST(GetIDsOfNames, GivesTheDocumentedDispatchIdentifiers) {
  // The identifiers the acquisition program and the stock members rely on.
  const std::pair<std::u16string, DISPID> cases[] = {
      {u"BackColor", -501},
      {u"Refresh", -550},
      {u"AboutBox", -552},
      {u"ShapeType", 1},
      {u"GridSet", 2},
      {u"ImageOpenBitmap", 3},
      {u"ShapePenWidth", 17},
      {u"LayerPenFg", 28},
      {u"LayerPenWidth", 29},
      {u"LayerAction", 43},
      {u"WorldTop", 51},
      {u"WorldLeft", 52},
      {u"WorldBottom", 53},
      {u"WorldRight", 54},
      {u"LayerNumber", 56},
      {u"ShapeSelectCount", 93},
      {u"ViewMouseTool", 178},
      {u"ShapeSelectNumbers", 183},
      {u"CadAction", 207},
      {u"CadFontAlign", 228},
      {u"CadFontJustify", 229},
      {u"CadFontScale", 230},
      {u"CadLoad", 81},
      {u"CadSave", 80},
      {u"CadClearShapes", 77},
      {u"LayerOpen", 42},
      {u"LayerFindByName", 58},
      {u"DXFLoad", 160},
      {u"DXFSave", 174},
      {u"DrawLine", 136},
      {u"DrawCircle", 193},
      {u"DrawPoint", 199},
      {u"FontOpen", 11},
      {u"TextAdd", 15},
      {u"ShapeOnLayer", 63},
      {u"ShapeDelete", 62},
      {u"ShapeDeselect", 211},
      {u"WorldZoom", 202},
      {u"WorldPan", 82},
      {u"WorldExtents", 47},
      {u"ControlVersion", 323},
      {u"HiddenViewDialogData", 188},
      {u"ShapeAlignVertical", 335},
      {u"FlowFemaleStickyBrushMode", 302},
  };
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  for (const auto &[name, dispid] : cases) {
    DISPID id = 0;
    EXPECT_EQ(IdOf(object.Get(), name, &id), S_OK);
    EXPECT_EQ(id, dispid) << platform::com::Utf16ToUtf8(name);
  }
}

TEST(GetIDsOfNames, RefusesEverythingElse) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  // Apart from case, a name has to match exactly: one letter more or less, a space before, after
  // or inside, a "get_" prefix or a letter outside ASCII makes it unknown.
  const std::u16string unknown[] = {
      u"",           u"Refreshh",       u"Refres",         u"get_BackColor",  u"BackColor ",
      u" BackColor", u"Back Color",     u"B\u00E4ckColor", u"WorldMouseDown", u"Click",
      u"IPlotra",    u"QueryInterface",
  };
  for (const std::u16string &name : unknown) {
    DISPID id = 0;
    EXPECT_EQ(IdOf(object.Get(), name, &id), DISP_E_UNKNOWNNAME)
        << platform::com::Utf16ToUtf8(name);
    // The identifier must be overwritten even though the lookup fails. It started as 0, so a value
    // left alone would show.
    EXPECT_EQ(id, DISPID_UNKNOWN);
  }
  // Parameter names are not known; the member name still is.
  std::u16string member = u"DrawLine", parameter = u"X1";
  // In one request the first name is the member and the names after it are its parameters.
  LPOLESTR names[] = {member.data(), parameter.data()};
  DISPID ids[2] = {0, 0};
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids),
            DISP_E_UNKNOWNNAME);
  // The call as a whole fails, yet each entry has its own answer, so the member's identifier is
  // still delivered.
  EXPECT_EQ(ids[0], 136);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  // The first argument is reserved and has to be IID_NULL. The name asked for is a known one, so
  // the interface identifier is the only reason to refuse.
  EXPECT_EQ(object->GetIDsOfNames(IID_IPlotra, names, 1, LOCALE_USER_DEFAULT, ids),
            DISP_E_UNKNOWNINTERFACE);
}

struct RefusedCall {
  const char *what;
  DISPID dispid;
  // The kind must be one the member offers. A put cannot be combined with a get, and an undefined
  // bit spoils the call: 0x12 contains DISPATCH_PROPERTYGET (2) but also 0x10, and is refused for
  // a readable property.
  WORD flags;
  std::vector<Variant> arguments; // declared order
  // Named arguments come first in rgvarg. A put therefore names its value, which is declared last
  // and so has index 0 there.
  std::vector<DISPID> named;      // identifiers of the first (rgvarg-order) arguments
  HRESULT expected;
  // An index into rgvarg, which runs backwards. With five arguments the second declared one has
  // index 5 - 2 = 3, and the index of an indexed put has 1, behind the value at 0.
  UINT argErr; // kNoArgErr: left alone
};
// No argument index in these calls comes near this value, so any store to argErr shows.
constexpr UINT kNoArgErr = 0xDEADu;

TEST(Invoke, RefusesBadCallsBeforeAnyMemberRuns) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  SAFEARRAY *numbers = SafeArrayCreateVector(VT_I4, 0, 2);
  const Variant array = Variant::AdoptArray(numbers, VT_I4);
  const Variant dispatch(static_cast<IDispatch *>(object.Get()));
  const DISPID put = DISPID_PROPERTYPUT;
  // Only type mismatches and overflows name a guilty argument; failures of count, naming or member
  // leave argErr alone. A put lacking its named value gives DISP_E_PARAMNOTFOUND, while one that
  // has the value but lacks the index gives DISP_E_BADPARAMCOUNT. As for ranges, 40000 exceeds a
  // short's 32767, and -1 does not fit an unsigned colour.
  const RefusedCall cases[] = {
      {"too few arguments",
       136,
       DISPATCH_METHOD,
       {1.0, 2.0, 3.0, 4.0},
       {},
       DISP_E_BADPARAMCOUNT,
       kNoArgErr},
      {"too many arguments",
       136,
       DISPATCH_METHOD,
       {1.0, 2.0, 3.0, 4.0, short(1), short(2)},
       {},
       DISP_E_BADPARAMCOUNT,
       kNoArgErr},
      {"no argument for a method that takes one",
       62,
       DISPATCH_METHOD,
       {},
       {},
       DISP_E_BADPARAMCOUNT,
       kNoArgErr},
      {"an index for a plain property",
       52,
       DISPATCH_PROPERTYGET,
       {short(1)},
       {},
       DISP_E_BADPARAMCOUNT,
       kNoArgErr},
      {"no index for an indexed property",
       59,
       DISPATCH_PROPERTYGET,
       {},
       {},
       DISP_E_BADPARAMCOUNT,
       kNoArgErr},
      {"an indexed put without its index",
       59,
       DISPATCH_PROPERTYPUT,
       {u"Roads"},
       {put},
       DISP_E_BADPARAMCOUNT,
       kNoArgErr},
      {"a put without its value",
       52,
       DISPATCH_PROPERTYPUT,
       {},
       {},
       DISP_E_PARAMNOTFOUND,
       kNoArgErr},
      {"a put whose value is not named",
       52,
       DISPATCH_PROPERTYPUT,
       {1.5},
       {},
       DISP_E_PARAMNOTFOUND,
       kNoArgErr},
      {"a put value under another name",
       52,
       DISPATCH_PROPERTYPUT,
       {1.5},
       {0},
       DISP_E_NONAMEDARGS,
       kNoArgErr},
      {"a named argument to a method",
       199,
       DISPATCH_METHOD,
       {1.0, 2.0, short(1)},
       {2},
       DISP_E_NONAMEDARGS,
       kNoArgErr},
      {"an object for a double", 75, DISPATCH_METHOD, {dispatch}, {}, DISP_E_TYPEMISMATCH, 0},
      {"a text that is no number for a long",
       1,
       DISPATCH_PROPERTYGET,
       {u"abc"},
       {},
       DISP_E_TYPEMISMATCH,
       0},
      {"the second of five arguments",
       136,
       DISPATCH_METHOD,
       {1.0, u"x", 3.0, 4.0, short(1)},
       {},
       DISP_E_TYPEMISMATCH,
       3},
      {"null for a short", 77, DISPATCH_METHOD, {Variant::Null()}, {}, DISP_E_TYPEMISMATCH, 0},
      {"a missing optional value",
       77,
       DISPATCH_METHOD,
       {Variant::Missing()},
       {},
       DISP_E_TYPEMISMATCH,
       0},
      {"an array for a long", 62, DISPATCH_METHOD, {array}, {}, DISP_E_TYPEMISMATCH, 0},
      {"a short out of range", 77, DISPATCH_METHOD, {40000}, {}, DISP_E_OVERFLOW, 0},
      {"a negative colour", -501, DISPATCH_PROPERTYPUT, {-1}, {put}, DISP_E_OVERFLOW, 0},
      {"a put value of the wrong type",
       52,
       DISPATCH_PROPERTYPUT,
       {u"left"},
       {put},
       DISP_E_TYPEMISMATCH,
       0},
      {"an indexed put's index of the wrong type",
       59,
       DISPATCH_PROPERTYPUT,
       {u"one", u"Roads"},
       {put},
       DISP_E_TYPEMISMATCH,
       1},
      {"a put of a read-only property",
       189,
       DISPATCH_PROPERTYPUT,
       {5},
       {put},
       DISP_E_MEMBERNOTFOUND,
       kNoArgErr},
      {"a get of a method", -550, DISPATCH_PROPERTYGET, {}, {}, DISP_E_MEMBERNOTFOUND, kNoArgErr},
      {"a put of a method",
       -550,
       DISPATCH_PROPERTYPUT,
       {5},
       {put},
       DISP_E_MEMBERNOTFOUND,
       kNoArgErr},
      {"a method call of a property",
       52,
       DISPATCH_METHOD,
       {},
       {},
       DISP_E_MEMBERNOTFOUND,
       kNoArgErr},
      {"a put by reference",
       52,
       DISPATCH_PROPERTYPUTREF,
       {1.5},
       {put},
       DISP_E_MEMBERNOTFOUND,
       kNoArgErr},
      {"a put and a get at once",
       52,
       DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYGET,
       {1.5},
       {put},
       DISP_E_MEMBERNOTFOUND,
       kNoArgErr},
      {"no kind of call", 52, 0, {}, {}, DISP_E_MEMBERNOTFOUND, kNoArgErr},
      {"an unknown kind of call", 52, 0x12, {}, {}, DISP_E_MEMBERNOTFOUND, kNoArgErr},
      {"a gap between identifiers", 8, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, kNoArgErr},
      {"no default member", 0, DISPATCH_PROPERTYGET, {}, {}, DISP_E_MEMBERNOTFOUND, kNoArgErr},
      {"past the last identifier", 336, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, kNoArgErr},
      {"a stock identifier the control lacks",
       -517,
       DISPATCH_PROPERTYGET,
       {},
       {},
       DISP_E_MEMBERNOTFOUND,
       kNoArgErr},
  };
  for (const RefusedCall &c : cases) {
    SCOPED_TRACE(c.what);
    // The table is written in declared order, but Invoke expects the last argument first: {1.0,
    // 2.0, 3.0} is passed as 3.0, 2.0, 1.0.
    std::vector<Variant> reversed(c.arguments.rbegin(), c.arguments.rend());
    std::vector<DISPID> named = c.named;
    // With nothing to pass, the pointers are null and the counts 0, which is a valid empty call.
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(),
                      named.empty() ? nullptr : named.data(), UINT(reversed.size()),
                      UINT(named.size())};
    // The 17 is a marker: a refused call must neither clear nor replace the caller's variant.
    Variant result(17);
    UINT argErr = kNoArgErr;
    object->calls.clear();
    EXPECT_EQ(object->Invoke(c.dispid, IID_NULL, LOCALE_USER_DEFAULT, c.flags, &params, &result,
                             nullptr, &argErr),
              c.expected);
    EXPECT_EQ(argErr, c.argErr);
    EXPECT_TRUE(object->calls.empty()) << "a member ran";
    EXPECT_TRUE(SameVariant(result, Variant(17))) << "the result was touched";
  }
}

TEST(Invoke, RefusesArgumentsOfTypesNoConversionKnows) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  // Raw VARIANTs: a Variant would not copy them. Their payload is never read.
  for (const VARTYPE vt :
       {VARTYPE(0x7F), VARTYPE(VT_CY), VARTYPE(VT_DECIMAL), VARTYPE(VT_VECTOR | VT_I4),
        VARTYPE(VT_BYREF | VT_EMPTY), VARTYPE(VT_ILLEGAL)}) {
    VARIANT argument;
    // The payload becomes a meaningless address, so code that followed it as a pointer would most
    // likely crash. For the same reason the argument is never cleared.
    std::memset(&argument, 0xA5, sizeof argument);
    argument.vt = vt;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    // Starts at 7 because the expected index is 0, which would otherwise look the same as an
    // argErr nobody wrote.
    UINT argErr = 7;
    EXPECT_EQ(object->Invoke(62, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                             nullptr, &argErr),
              DISP_E_TYPEMISMATCH)
        << "vt " << vt;
    EXPECT_EQ(argErr, 0u);
  }
  EXPECT_TRUE(object->calls.empty());
}

TEST(Invoke, RefusesMalformedParameters) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  Variant value(1.5);
  DISPID put = DISPID_PROPERTYPUT;
  // A correct put, used twice: first with a wrong interface identifier, and at the end unchanged,
  // to show that the other refusals are not due to the member or its value.
  DISPPARAMS good{&value, &put, 1, 1};
  EXPECT_EQ(
      object->Invoke(52, IID_IPlotra, 0, DISPATCH_PROPERTYPUT, &good, nullptr, nullptr, nullptr),
      DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(
      object->Invoke(52, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
      E_INVALIDARG);
  // Two arguments are announced but there is no array to read them from, so the pointer must be
  // checked against the count before use.
  DISPPARAMS noValues{nullptr, nullptr, 2, 0};
  EXPECT_EQ(object->Invoke(44, IID_NULL, 0, DISPATCH_METHOD, &noValues, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  DISPPARAMS noNames{&value, nullptr, 1, 1};
  EXPECT_EQ(
      object->Invoke(52, IID_NULL, 0, DISPATCH_PROPERTYPUT, &noNames, nullptr, nullptr, nullptr),
      E_INVALIDARG);
  // Two names are announced for one value, and `put` is a single DISPID. The counts must be
  // compared before the names are read, or the second would be read past its end.
  DISPPARAMS moreNamesThanValues{&value, &put, 1, 2};
  EXPECT_EQ(object->Invoke(52, IID_NULL, 0, DISPATCH_PROPERTYPUT, &moreNamesThanValues, nullptr,
                           nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_TRUE(object->calls.empty());
  EXPECT_EQ(object->Invoke(52, IID_NULL, 0, DISPATCH_PROPERTYPUT, &good, nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(object->calls.size(), 1u);
}

// The counterpart of RefusedCall: here the member must run, and the test looks at what its hook
// received.
struct AcceptedCall {
  const char *what;
  DISPID dispid;
  WORD flags;
  std::vector<Variant> arguments; // declared order; a put's value last
  // The name as recorded: a property has "get " or "put " in front, a method stands alone.
  const char *function;
  // What the hook must receive, in declared order and after conversion. The types matter: a VT_I4
  // 3 for the index of LayerName has to arrive as a short.
  std::vector<Variant> recorded;
};

TEST(Invoke, ConvertsArgumentsAsAutomationDoes) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  SHORT shortValue = 5;
  Variant byRefShort;
  byRefShort.vt = VT_BYREF | VT_I2;
  byRefShort.piVal = &shortValue;
  // The spaces are deliberate: a number given as a text may have them on either side.
  Variant text(u" 7 ");
  Variant byRefVariant;
  // Takes two steps: the reference leads to another variant, whose text " 7 " is then converted to
  // the short 7.
  byRefVariant.vt = VT_BYREF | VT_VARIANT;
  byRefVariant.pvarVal = &text;
  // -2.5 becomes -2 because halves go to the even neighbour; rounding away from zero would give
  // -3. True becomes -1 as a short, the value of VARIANT_TRUE. A mouse tool of 16 is passed on,
  // since conversion checks the number's type and not whether the enumeration has it. A method or
  // a get may be called with both flags at once, as callers do that cannot tell the two apart.
  const AcceptedCall cases[] = {
      {"a short by reference", 77, DISPATCH_METHOD, {byRefShort}, "CadClearShapes", {short(5)}},
      {"a variant by reference holding a text",
       77,
       DISPATCH_METHOD,
       {byRefVariant},
       "CadClearShapes",
       {short(7)}},
      {"nothing as zero", 62, DISPATCH_METHOD, {Variant()}, "ShapeDelete", {0}},
      {"a double rounded half to even", 62, DISPATCH_METHOD, {-2.5}, "ShapeDelete", {-2}},
      {"a Boolean for a short", 77, DISPATCH_METHOD, {true}, "CadClearShapes", {short(-1)}},
      {"a text for a Boolean", 120, DISPATCH_PROPERTYPUT, {u"true"}, "put GridOn", {true}},
      {"zero for a Boolean", 120, DISPATCH_PROPERTYPUT, {0.0}, "put GridOn", {false}},
      {"an unsigned colour",
       -501,
       DISPATCH_PROPERTYPUT,
       {0x80000005u},
       "put BackColor",
       {0x80000005u}},
      {"a mouse tool as a text", 178, DISPATCH_PROPERTYPUT, {u"-4"}, "put ViewMouseTool", {-4}},
      {"a mouse tool the enumeration lacks",
       178,
       DISPATCH_PROPERTYPUT,
       {16},
       "put ViewMouseTool",
       {16}},
      {"a method called as a get too",
       87,
       DISPATCH_METHOD | DISPATCH_PROPERTYGET,
       {},
       "BackPicRemove",
       {}},
      {"a property got as a method too",
       52,
       DISPATCH_METHOD | DISPATCH_PROPERTYGET,
       {},
       "get WorldLeft",
       {}},
      {"an indexed put",
       59,
       DISPATCH_PROPERTYPUT,
       {3, u"Roads"},
       "put LayerName",
       {short(3), u"Roads"}},
      {"a layer colour as the acquisition program sets it",
       28,
       DISPATCH_PROPERTYPUT,
       {short(4), 0x0000FFu},
       "put LayerPenFg",
       {short(4), 0x0000FFu}},
  };
  for (const AcceptedCall &c : cases) {
    SCOPED_TRACE(c.what);
    // The flag is true for puts, whose value has to be passed as a named argument.
    DispatchArguments dispatch(c.arguments, c.flags == DISPATCH_PROPERTYPUT);
    Variant result;
    object->calls.clear();
    EXPECT_EQ(object->Invoke(c.dispid, IID_NULL, LOCALE_USER_DEFAULT, c.flags, dispatch.Params(),
                             &result, nullptr, nullptr),
              S_OK);
    // These checks on sizes are assertions because the lines after them index into the vectors.
    ASSERT_EQ(object->calls.size(), 1u);
    EXPECT_EQ(object->calls[0].function, c.function);
    ASSERT_EQ(object->calls[0].arguments.size(), c.recorded.size());
    for (std::size_t i = 0; i < c.recorded.size(); ++i)
      EXPECT_TRUE(SameVariant(object->calls[0].arguments[i], c.recorded[i])) << "argument " << i;
  }
  // References are only read: converting the short for the hook must leave the caller's variable
  // as it was.
  EXPECT_EQ(shortValue, 5) << "a by-reference argument was written";
}

TEST(Invoke, ReportsAFailingMemberAsAnExceptionWithItsCode) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  object->answer = HRESULT(0xFFFFFFFFu); // an unknown number for a line-head member
  Variant index(short(99));
  DISPPARAMS params{&index, nullptr, 1, 0};
  Variant result(17);
  EXCEPINFO info;
  // EXCEPINFO is output only, so its old contents are garbage. Invoke has to overwrite the
  // pointers in it and must not free them first.
  std::memset(&info, 0x5A, sizeof info); // the caller's storage, not yet valid
  EXPECT_EQ(object->Invoke(305, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params,
                           &result, &info, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, HRESULT(0xFFFFFFFFu));
  // Either `wCode` or `scode` carries the error, never both, so `wCode` is 0 when `scode` is set.
  EXPECT_EQ(info.wCode, 0);
  EXPECT_EQ(info.bstrSource, nullptr);
  EXPECT_EQ(info.bstrDescription, nullptr);
  EXPECT_EQ(info.bstrHelpFile, nullptr);
  EXPECT_EQ(info.pfnDeferredFillIn, nullptr);
  // A failing member leaves the caller's result as it was, just like a refused call.
  EXPECT_TRUE(SameVariant(result, Variant(17)));
  // Without an EXCEPINFO the code is lost, the failure is not.
  EXPECT_EQ(object->Invoke(305, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params,
                           &result, nullptr, nullptr),
            DISP_E_EXCEPTION);

  // A text result of a failing member is not leaked.
  object->answer = E_FAIL;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // The getter has its own text result to initialise and drop, while the caller's 17 must again
  // stay.
  EXPECT_EQ(object->Invoke(323, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                           &info, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, E_FAIL);
  EXPECT_TRUE(SameVariant(result, Variant(17)));
}

TEST(Invoke, PassesSuccessCodesAndTheResultsOwnership) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  // S_FALSE: a group number that is no group; no array is attached.
  object->answer = S_FALSE;
  Variant group(12);
  DISPPARAMS params{&group, nullptr, 1, 0};
  // Holds a text so that its replacement shows. S_FALSE is a success, so the old value is cleared
  // and VT_EMPTY stored, where a failure would have left the text in place.
  Variant result(u"replaced");
  EXPECT_EQ(object->Invoke(146, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params,
                           &result, nullptr, nullptr),
            S_FALSE);
  EXPECT_EQ(result.vt, VT_EMPTY);

  // The caller's old value is freed, the new one is the caller's; a result
  // nobody asked for is freed (the leak checker watches both).
  object->answer = S_OK;
  result = Variant(u"old text");
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(object->Invoke(183, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                           nullptr, nullptr),
            S_OK);
  EXPECT_EQ(result.vt, VT_ARRAY | VT_I4);
  // The member still runs when the caller passes no result pointer, so Invoke has to take the
  // array and release it itself.
  EXPECT_EQ(object->Invoke(183, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, nullptr,
                           nullptr, nullptr),
            S_OK);
  // The same for a text, which is released in a different way from an array.
  EXPECT_EQ(object->Invoke(323, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, nullptr,
                           nullptr, nullptr),
            S_OK);
  // One call for the group, two for the selected numbers and one for the version: leaving out the
  // result pointer does not skip the hook.
  EXPECT_EQ(object->calls.size(), 4u);
}

TEST(Invoke, TurnsAThrowingHookIntoOutOfMemory) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  // The slot turns the exception into E_OUTOFMEMORY, and Invoke then reports that code like any
  // other failure of a member.
  object->throwBadAlloc = true;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Variant result;
  EXCEPINFO info{};
  EXPECT_EQ(object->Invoke(126, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                           &info, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, E_OUTOFMEMORY);
  EXPECT_EQ(result.vt, VT_EMPTY);
}

TEST(AutomationObject, IsOneObjectThroughEachOfItsInterfaces) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  ComPtr<IPlotra> plotra;
  ComPtr<IDispatch> dispatch;
  ComPtr<IUnknown> unknown;
  // Each successful query adds a reference, which the ComPtr takes over and releases at the end of
  // the test.
  ASSERT_EQ(object->QueryInterface(IID_PPV_ARGS(plotra.ReleaseAndGetAddressOf())), S_OK);
  ASSERT_EQ(object->QueryInterface(IID_PPV_ARGS(dispatch.ReleaseAndGetAddressOf())), S_OK);
  ASSERT_EQ(object->QueryInterface(IID_PPV_ARGS(unknown.ReleaseAndGetAddressOf())), S_OK);
  // A dual interface: IDispatch is IPlotra's own table.
  EXPECT_EQ(static_cast<IDispatch *>(plotra.Get()), dispatch.Get());
  // COM identity: a query for IUnknown must give the same pointer whichever interface it starts
  // from, because clients compare these pointers to tell objects apart.
  EXPECT_EQ(unknown.Get(), object->GetUnknown());
  // Starts at 7 so that the 0 expected below must have been stored by the call.
  UINT count = 7;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // Any pointer that is not null will do, as it is never followed. It shows that GetTypeInfo sets
  // its output to null when it fails.
  ITypeInfo *info = reinterpret_cast<ITypeInfo *>(&count);
  // With a count of 0 there is no valid index, so even index 0 is out of range.
  EXPECT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), DISP_E_BADINDEX);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(platform::com::uuidof<IPlotra>(), IID_IPlotra);
  // The identifier is compared with a written-out text because clients hold their own copy of it.
  // The line above only shows that two places in the code agree with each other.
  EXPECT_EQ(platform::com::GuidToString(IID_IPlotra), "{04052BFC-7DEA-4B8C-8AAE-52AD7DE387E6}");
}

} // namespace
} // namespace plotra::automation::testing

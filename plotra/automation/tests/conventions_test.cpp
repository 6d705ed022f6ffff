// The rules the implementation base applies to every member before and
// after its hook: run-time-only getters, result pointers, Boolean, text and
// VARIANT results, array layouts, Boolean and text arguments, exceptions.
#include "automation_test_support.h"

#include <optional>

namespace plotra::automation::testing {
namespace {

using platform::com::ClientSite;
using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::MakeCom;

// The pattern must differ from each initial value the tests look for. Two of these bytes make
// 0xA5A5, which is neither VARIANT_TRUE nor VARIANT_FALSE, so a Boolean that was never written
// cannot pass for false.
constexpr unsigned char kUntouched = 0xA5;

// The numbers containers and hosts know, written out rather than taken from
// the headers under test.
constexpr DISPID kAmbientUserMode = -709;
// The value has its top bit set, so as a signed HRESULT it is negative and counts as a failure for
// SUCCEEDED.
constexpr HRESULT kGetNotSupported = HRESULT(0x800A018Au);

// Result storage for any result type, filled with a pattern so that a write
// shows.
struct ResultStorage {
  // Size and alignment are those of a VARIANT, so the same storage serves the smaller results, a
  // VARIANT_BOOL or a BSTR, as well.
  alignas(VARIANT) unsigned char bytes[sizeof(VARIANT)];
  ResultStorage() { std::memset(bytes, kUntouched, sizeof bytes); }
  bool Untouched() const {
    for (unsigned char b : bytes)
      if (b != kUntouched) return false;
    return true;
  }
  void *Pointer() { return bytes; }
  // Nothing is converted or checked here: the caller picks T from the function's result type.
  // Until a call has written to the storage, the value read is just the fill pattern.
  template <class T> T &As() { return *reinterpret_cast<T *>(bytes); }
};

// Calls function `f` through its slot with its exact-typed arguments and the
// result pointer given.
HRESULT CallWithPointer(RecordingPlotra &object, const FunctionInfo &f, void *result) {
  // The slot receives a bare pointer into this vector, so the vector has to live until the call
  // returns.
  const std::vector<Variant> arguments = ExactArguments(f);
  const TableEntry &entry = FunctionTableEntries()[f.position];
  // A function without a result has no pointer to pass, so `result` is ignored and the caller's
  // storage keeps its pattern. The test of throwing hooks relies on that in its default case.
  if (f.result == ValueType::Void) {
    Variant ignored;
    // IUnknown's three and IDispatch's four functions fill slots 0 to 6 of a dual interface. The
    // function at position 0 is therefore in slot 7, and the one at position 3 in slot 10.
    return entry.callSlot(&object, 7 + f.position, arguments.data(), &ignored);
  }
  return entry.callWithResultPointer(&object, 7 + f.position, arguments.data(), result);
}

// The kind is part of the key because a property's getter and putter share one name. A misspelt
// name throws, which fails the test that asked instead of handing it a null pointer.
const FunctionInfo &Function(std::string_view member, FunctionKind kind) {
  const FunctionInfo *f = FindFunction(member, kind);
  if (f == nullptr) throw std::logic_error("no such function");
  return *f;
}

// A client site without ambient properties: it has no IDispatch.
class PlainSite : public ComObject<IOleClientSite> {
public:
  // The interface's methods are pure virtual, so each needs a body before the class can be
  // created. None of them does any work.
  HRESULT SaveObject() override { return E_NOTIMPL; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker **) override { return E_NOTIMPL; }
  HRESULT GetContainer(IOleContainer **) override { return E_NOTIMPL; }
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
};

// The fields are read in order: `plainSite` wins, then `noSite`, and `userMode` counts only when
// both are false.
struct SiteCase {
  const char *what;
  bool plainSite; // a site without ambient properties
  bool noSite;
  std::optional<Variant> userMode; // nothing: the ambient is absent
  // Applies only to functions marked run-time only. The others are expected to run in each of the
  // cases.
  bool refuses;
};

TEST(RunTimeOnlyGetters, AreRefusedOnlyWhenTheContainerSaysDesignMode) {
  // The by-reference variant holds the address of this local, which must therefore outlive the
  // table and the loop over it.
  VARIANT_BOOL falseByReference = VARIANT_FALSE;
  Variant referenceToFalse;
  referenceToFalse.vt = VT_BYREF | VT_BOOL;
  referenceToFalse.pboolVal = &falseByReference;
  // Only a real VT_BOOL holding false means design mode. The number 0, the text "False" and a
  // reference to false would all convert to false, yet they must not refuse, so the ambient value
  // has to be tested by its type and not coerced.
  const SiteCase cases[] = {
      {"no client site", false, true, std::nullopt, false},
      {"a site without ambient properties", true, false, std::nullopt, false},
      {"UserMode absent", false, false, std::nullopt, false},
      {"UserMode true", false, false, Variant(true), false},
      {"UserMode false", false, false, Variant(false), true},
      {"UserMode the number 0", false, false, Variant(0), false},
      {"UserMode the text False", false, false, Variant(u"False"), false},
      {"UserMode false by reference", false, false, referenceToFalse, false},
  };
  for (const SiteCase &c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each case keeps the site of one case from reaching the next.
    ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
    if (c.plainSite) {
      object->site = MakeCom<PlainSite>();
    } else if (!c.noSite) {
      ComPtr<ClientSite> site = MakeCom<ClientSite>();
      if (c.userMode)
        site->SetAmbient(kAmbientUserMode, *c.userMode);
      else
        site->RemoveAmbient(kAmbientUserMode);
      object->site = site;
    }
    for (const FunctionInfo &f : kFunctions) {
      SCOPED_TRACE(FunctionName(f));
      // Cleared for each function, so that the size checked below counts this call alone.
      object->calls.clear();
      ResultStorage result;
      const HRESULT hr = CallWithPointer(*object, f, result.Pointer());
      // The refusal has to come before the hook and also before the result is initialised: the
      // storage keeps its pattern, where a hook that fails leaves false, null or VT_EMPTY behind.
      if (f.runTimeOnly && c.refuses) {
        EXPECT_EQ(hr, kGetNotSupported);
        EXPECT_TRUE(object->calls.empty());
        EXPECT_TRUE(result.Untouched());
      } else {
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(object->calls.size(), 1u);
        // A successful call may have left a BSTR or an array in the storage, and ResultStorage has
        // no destructor that would release it.
        if (SUCCEEDED(hr)) FreeResult(f, result.Pointer());
      }
    }
  }
}

// Invoke does not return the getter's code itself. The caller sees DISP_E_EXCEPTION and finds the
// refusal in `scode`.
TEST(RunTimeOnlyGetters, AreRefusedToDispatchCallersToo) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  ComPtr<ClientSite> site = MakeCom<ClientSite>();
  site->SetAmbient(kAmbientUserMode, Variant(false));
  object->site = site;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Variant result;
  EXCEPINFO info{};
  EXPECT_EQ(object->Invoke(124, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                           &info, nullptr),
            DISP_E_EXCEPTION); // LayerCount
  EXPECT_EQ(info.scode, kGetNotSupported);
  EXPECT_EQ(result.vt, VT_EMPTY);
  // Its putter, and a getter that is not run-time only, work in design mode.
  Variant layer(short(2));
  // Automation requires the value of a property put to be passed as a named argument with this
  // identifier.
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS value{&layer, &put, 1, 1};
  EXPECT_EQ(object->Invoke(56, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &value, nullptr,
                           nullptr, nullptr),
            S_OK); // LayerNumber
  EXPECT_EQ(object->Invoke(52, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                           nullptr, nullptr),
            S_OK); // WorldLeft
  // The put and the second get are recorded. The refused get never reached its hook and adds
  // nothing.
  EXPECT_EQ(object->calls.size(), 2u);
}

TEST(Results, NullResultPointersAreRefusedBeforeAnyHookRuns) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  for (const FunctionInfo &f : kFunctions) {
    if (f.result == ValueType::Void) continue;
    SCOPED_TRACE(FunctionName(f));
    EXPECT_EQ(CallWithPointer(*object, f, nullptr), E_POINTER);
  }
  // One object serves the whole loop and its record is never cleared, so a hook run by any of the
  // calls would show here.
  EXPECT_TRUE(object->calls.empty());
}

TEST(Results, BooleansAreFalseUnlessTheHookSucceedsWithTrue) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  struct Case {
    bool canned;
    HRESULT answer;
    VARIANT_BOOL expected;
  };
  // S_FALSE is a success code, so a true answer survives it, while E_FAIL turns the same true into
  // VARIANT_FALSE. The HRESULT itself passes through unchanged in each case.
  const Case cases[] = {
      {true, S_OK, VARIANT_TRUE},
      {false, S_OK, VARIANT_FALSE},
      {true, E_FAIL, VARIANT_FALSE},
      {true, S_FALSE, VARIANT_TRUE},
  };
  for (const FunctionInfo &f : kFunctions) {
    if (f.result != ValueType::Bool) continue;
    SCOPED_TRACE(FunctionName(f));
    for (const Case &c : cases) {
      object->canned.boolean = c.canned;
      object->answer = c.answer;
      ResultStorage result;
      EXPECT_EQ(CallWithPointer(*object, f, result.Pointer()), c.answer);
      EXPECT_EQ(result.As<VARIANT_BOOL>(), c.expected);
    }
  }
}

TEST(Results, TextsAreTheCallersOrNull) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  for (const FunctionInfo &f : kFunctions) {
    if (f.result != ValueType::Bstr) continue;
    SCOPED_TRACE(FunctionName(f));
    ResultStorage result;
    object->answer = S_OK;
    object->canned.nullText = false;
    ASSERT_EQ(CallWithPointer(*object, f, result.Pointer()), S_OK);
    EXPECT_EQ(platform::com::BstrView(result.As<BSTR>()), object->canned.text);
    // The text belongs to the caller, who frees it. The storage still holds the old pointer
    // afterwards, and the next call must overwrite it without reading or freeing it.
    SysFreeString(result.As<BSTR>());

    object->canned.nullText = true; // "none": a null BSTR, not an empty one
    ASSERT_EQ(CallWithPointer(*object, f, result.Pointer()), S_OK);
    EXPECT_EQ(result.As<BSTR>(), nullptr);

    object->canned.nullText = false;
    object->answer = E_FAIL;
    // Fresh storage, because the earlier one already holds null: only here does a null prove that
    // the failing call wrote it.
    ResultStorage failed;
    EXPECT_EQ(CallWithPointer(*object, f, failed.Pointer()), E_FAIL);
    EXPECT_EQ(failed.As<BSTR>(), nullptr);
  }
}

TEST(Results, VariantsAreInitialisedAndFilledOnlyOnSuccess) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  for (const FunctionInfo &f : kFunctions) {
    if (f.result != ValueType::Variant) continue;
    SCOPED_TRACE(FunctionName(f));
    // The last value is -1 as a signed number, a failure. S_FALSE is a success code but still
    // leaves the VARIANT empty, unlike a Boolean result, which keeps its value with S_FALSE.
    for (const HRESULT answer : {S_OK, S_FALSE, HRESULT(0xFFFFFFFFu)}) {
      object->answer = answer;
      // The caller's storage is not read, so garbage in it does no harm.
      ResultStorage result;
      EXPECT_EQ(CallWithPointer(*object, f, result.Pointer()), answer);
      VARIANT &v = result.As<VARIANT>();
      if (answer == S_OK)
        EXPECT_TRUE(SameVariant(v, ExpectedResult(f, object->canned)));
      else
        EXPECT_EQ(v.vt, VT_EMPTY);
      // Releases whatever the result owns; for VT_EMPTY there is nothing to release.
      VariantClear(&v);
    }
  }
}

TEST(Results, ArraysHaveTheDocumentedLayout) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  // There are three points and three columns, so the bounds alone could not reveal swapped
  // dimensions. The distinct values do: element (1, 0) must be 22 and element (0, 1) must be 0.5.
  object->canned.intersections = {{21, 0.5, 1.5}, {22, 2.5, 3.5}, {23, 4.5, 5.5}};
  Variant points;
  const Variant arguments[] = {Variant(5), Variant(short(-1))};
  const FunctionInfo &intersect = Function("ShapeIntersectPoints", FunctionKind::Method);
  ASSERT_EQ(FunctionTableEntries()[intersect.position].callSlot(
                object.Get(), 7 + intersect.position, arguments, &points),
            S_OK);
  ASSERT_EQ(points.vt, VT_ARRAY | VT_VARIANT);
  ASSERT_EQ(SafeArrayGetDim(points.parray), 2u);
  LONG lower = -1, upper = -1;
  // These functions count dimensions from 1, while the indices inside each dimension start at 0
  // here.
  SafeArrayGetLBound(points.parray, 1, &lower), SafeArrayGetUBound(points.parray, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 2) << "the first index is the point";
  SafeArrayGetLBound(points.parray, 2, &lower), SafeArrayGetUBound(points.parray, 2, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 2) << "the second index is shape, x, y";
  for (LONG row = 0; row < 3; ++row) {
    const IntersectionPoint &p = object->canned.intersections[std::size_t(row)];
    const Variant expected[] = {Variant(int(p.shapeNumber)), Variant(p.x), Variant(p.y)};
    for (LONG column = 0; column < 3; ++column) {
      const LONG index[] = {row, column};
      Variant element;
      ASSERT_EQ(SafeArrayGetElement(points.parray, index, &element), S_OK);
      EXPECT_TRUE(SameVariant(element, expected[column])) << row << ", " << column;
    }
  }

  // No intersection: still two dimensions, the first empty.
  object->canned.intersections.clear();
  // Releases the first array before the variant is used again for a result.
  points.Clear();
  ASSERT_EQ(FunctionTableEntries()[intersect.position].callSlot(
                object.Get(), 7 + intersect.position, arguments, &points),
            S_OK);
  ASSERT_EQ(points.vt, VT_ARRAY | VT_VARIANT);
  EXPECT_EQ(SafeArrayGetDim(points.parray), 2u);
  SafeArrayGetUBound(points.parray, 1, &upper);
  // The upper bound is the lower bound plus the count minus one, so an empty zero-based dimension
  // gives 0 + 0 - 1 = -1. A caller looping from lower to upper then runs no pass.
  EXPECT_EQ(upper, -1);

  // No selection: an empty zero-based array of VT_I4.
  object->canned.i4Array.clear();
  const FunctionInfo &selected = Function("ShapeSelectNumbers", FunctionKind::Get);
  Variant numbers;
  ASSERT_EQ(FunctionTableEntries()[selected.position].callSlot(object.Get(), 7 + selected.position,
                                                               nullptr, &numbers),
            S_OK);
  ASSERT_EQ(numbers.vt, VT_ARRAY | VT_I4);
  EXPECT_EQ(SafeArrayGetDim(numbers.parray), 1u);
  SafeArrayGetLBound(numbers.parray, 1, &lower), SafeArrayGetUBound(numbers.parray, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, -1);

  // The nearest sticky point: shape number (VT_I4), then point (VT_I2).
  const FunctionInfo &nearest = Function("CadFlowStickyPointGetNearest", FunctionKind::Method);
  const Variant where[] = {Variant(short(15)), Variant(1.0), Variant(2.0)};
  Variant pair;
  ASSERT_EQ(FunctionTableEntries()[nearest.position].callSlot(object.Get(), 7 + nearest.position,
                                                              where, &pair),
            S_OK);
  ASSERT_EQ(pair.vt, VT_ARRAY | VT_VARIANT);
  // The array has one dimension, so the address of `k` serves as the whole index list.
  for (LONG k = 0; k < 2; ++k) {
    Variant element;
    ASSERT_EQ(SafeArrayGetElement(pair.parray, &k, &element), S_OK);
    EXPECT_TRUE(SameVariant(element, k == 0
                                         ? Variant(int(object->canned.stickyPoint.shapeNumber))
                                         : Variant(short(object->canned.stickyPoint.stickyPoint))));
  }
}

TEST(Arguments, BooleansAreTrueWhenNonZeroAndNullTextsAreEmpty) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  const FunctionInfo &select = Function("ShapeSelect", FunctionKind::Method);
  // Besides the proper -1 and 0, callers may pass other values. 0x100 has a zero low byte, so a
  // conversion that kept only that byte would wrongly read it as false.
  for (const SHORT raw : {SHORT(1), SHORT(2), SHORT(-1), SHORT(0x100), SHORT(0)}) {
    Variant flag;
    // The fields are set by hand to get the raw number into the variant as it is.
    flag.vt = VT_BOOL;
    flag.boolVal = raw;
    const Variant arguments[] = {Variant(5), flag};
    Variant result;
    object->calls.clear();
    ASSERT_EQ(FunctionTableEntries()[select.position].callSlot(object.Get(), 7 + select.position,
                                                               arguments, &result),
              S_OK);
    ASSERT_EQ(object->calls.size(), 1u);
    EXPECT_TRUE(SameVariant(object->calls[0].arguments[1], Variant(raw != 0))) << raw;
  }

  const FunctionInfo &open = Function("LayerOpen", FunctionKind::Method);
  // A null BSTR is by COM convention the same as an empty text, so the hook must see an empty
  // text. For results the two differ: there null means "none".
  Variant nullText;
  nullText.vt = VT_BSTR;
  nullText.bstrVal = nullptr;
  Variant result;
  object->calls.clear();
  ASSERT_EQ(FunctionTableEntries()[open.position].callSlot(object.Get(), 7 + open.position,
                                                           &nullText, &result),
            S_OK);
  ASSERT_EQ(object->calls.size(), 1u);
  EXPECT_TRUE(SameVariant(object->calls[0].arguments[0], Variant(u"")));
}

// An exception must not cross a COM interface, so the slot has to catch it and return a code
// instead.
TEST(Hooks, ThatThrowLeaveResultsInTheirInitialStateAndReportOutOfMemory) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  object->throwBadAlloc = true;
  for (const FunctionInfo &f : kFunctions) {
    SCOPED_TRACE(FunctionName(f));
    ResultStorage result;
    EXPECT_EQ(CallWithPointer(*object, f, result.Pointer()), E_OUTOFMEMORY);
    // Booleans, texts and VARIANTs are initialised before the hook runs, so a caller finds a valid
    // value even after an exception. Other result types are left as the caller had them.
    switch (f.result) {
    case ValueType::Bool:
      EXPECT_EQ(result.As<VARIANT_BOOL>(), VARIANT_FALSE);
      break;
    case ValueType::Bstr:
      EXPECT_EQ(result.As<BSTR>(), nullptr);
      break;
    case ValueType::Variant:
      EXPECT_EQ(result.As<VARIANT>().vt, VT_EMPTY);
      break;
    default:
      EXPECT_TRUE(result.Untouched());
      break;
    }
  }
  EXPECT_TRUE(object->calls.empty());
}

} // namespace
} // namespace plotra::automation::testing

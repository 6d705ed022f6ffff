// Every function of IPlotra: in the slot the documented order gives it, and
// reaching the same hook with the same arguments and the same result whether
// a compiled host calls the slot or a dispatch host calls Invoke.
#include "automation_test_support.h"

namespace plotra::automation::testing {
namespace {

using platform::com::ComPtr;
using platform::com::MakeCom;

// The function a documented name ("get BackColor") means, or null.
const FunctionInfo *FunctionNamed(const std::string &name) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test; substr(4) then drops the prefix, so "get BackColor" looks up BackColor as a getter. The
  // kind has to go along because a property's getter and putter share one name. A name without a
  // prefix is taken as a method.
  if (name.rfind("get ", 0) == 0) return FindFunction(name.substr(4), FunctionKind::Get);
  if (name.rfind("put ", 0) == 0) return FindFunction(name.substr(4), FunctionKind::Put);
  return FindFunction(name, FunctionKind::Method);
}

// The caller must clear `calls` first, since exactly one entry is expected. A failed ASSERT here
// leaves only this helper, so the calling test carries on with its next check.
void ExpectOneCall(const RecordingPlotra &object, const std::string &function,
                   const std::vector<Variant> &arguments) {
  ASSERT_EQ(object.calls.size(), 1u);
  EXPECT_EQ(object.calls[0].function, function);
  ASSERT_EQ(object.calls[0].arguments.size(), arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i)
    EXPECT_TRUE(SameVariant(object.calls[0].arguments[i], arguments[i])) << "argument " << i;
}

TEST(FunctionTable, DeclaresEveryFunctionInItsDocumentedSlot) {
  const std::vector<std::string> order = DocumentedFunctionOrder();
  ASSERT_EQ(order.size(), kFunctions.size());
  const std::vector<TableEntry> &entries = FunctionTableEntries();
  for (std::size_t p = 0; p < order.size(); ++p) {
    const FunctionInfo *function = FunctionNamed(order[p]);
    ASSERT_NE(function, nullptr) << order[p] << " is not in the table";
    EXPECT_EQ(function->position, p) << order[p];
    // IUnknown takes slots 0 to 2 and IDispatch 3 to 6, so position 0 is slot 7.
    // CadFlowStickyPointGetNearest, at position 146, therefore lands in slot 153.
    EXPECT_EQ(entries[function->position].slot, std::ptrdiff_t(7 + p)) << order[p];
  }

  // The same, spelled out for the base interfaces and a few landmarks.
  struct Landmark {
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
  };
  // These expectations are plain numbers that depend neither on the documented list nor on the
  // generated table, so an error common to those two would still show here.
  const Landmark landmarks[] = {
      {SlotOf(&IPlotra::QueryInterface), 0},
      {SlotOf(&IPlotra::Release), 2},
      {SlotOf(&IPlotra::GetTypeInfoCount), 3},
      {SlotOf(&IPlotra::Invoke), 6},
      {SlotOf(&IPlotra::Refresh), 7},
      {SlotOf(&IPlotra::AboutBox), 8},
      {SlotOf(&IPlotra::put_BackColor), 9},
      {SlotOf(&IPlotra::get_BackColor), 10},
      {SlotOf(&IPlotra::get_ShapeType), 11},
      {SlotOf(&IPlotra::get_ShapeSelectNumbers), 20},
      {SlotOf(&IPlotra::CadFlowStickyPointGetNearest), 153},
      {SlotOf(&IPlotra::DrawLine), 404},
      {SlotOf(&IPlotra::put_ViewSnapMarkerColor), 453},
  };
  for (const Landmark &l : landmarks)
    EXPECT_EQ(l.slot, l.expected);
}

TEST(FunctionTable, EverySlotAndInvokeReachTheSameHookWithTheSameArgumentsAndResult) {
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  IPlotra *plotra = object.Get();
  const std::vector<std::string> order = DocumentedFunctionOrder();
  const std::vector<TableEntry> &entries = FunctionTableEntries();
  ASSERT_EQ(order.size(), entries.size());
  for (std::size_t p = 0; p < order.size(); ++p) {
    SCOPED_TRACE(order[p]);
    const FunctionInfo *function = FunctionNamed(order[p]);
    ASSERT_NE(function, nullptr);
    // Calling a slot with another function's signature would be meaningless.
    if (entries[function->position].slot != std::ptrdiff_t(7 + p)) {
      ADD_FAILURE() << "not in slot " << 7 + p;
      continue;
    }
    // Three forms of the same arguments: `exact` holds precisely the declared VARTYPEs, which the
    // slot call reads without converting; `forInvoke` is what the dispatch host passes; `recorded`
    // is what the hook must see on either route.
    std::vector<Variant> exact, forInvoke, recorded;
    const auto declared = ArgumentsOf(*function);
    for (std::size_t i = 0; i < declared.size(); ++i) {
      ArgumentValue value = ArgumentFor(declared[i].type, i);
      exact.push_back(value.exactForm);
      forInvoke.push_back(value.invokeForm);
      recorded.push_back(value.recorded);
    }
    // Both routes are compared with this one value and not just with each other, so they cannot
    // pass by being wrong in the same way.
    const Variant expected = ExpectedResult(*function, object->canned);

    object->calls.clear();
    Variant fromSlot;
    EXPECT_EQ(entries[function->position].callSlot(plotra, 7 + p, exact.data(), &fromSlot), S_OK);
    ExpectOneCall(*object, order[p], recorded);
    EXPECT_TRUE(SameVariant(fromSlot, expected)) << "slot result";

    object->calls.clear();
    // IDispatch takes the new value of a property put as a named argument, so the helper is told
    // when the function is a putter.
    DispatchArguments dispatch(forInvoke, function->kind == FunctionKind::Put);
    Variant fromInvoke;
    // A marker that cannot be a real argument index, since argumentCount is an 8-bit number.
    // Finding it unchanged proves that Invoke left the variable alone.
    UINT argErr = 999;
    EXPECT_EQ(plotra->Invoke(function->dispid, IID_NULL, LOCALE_USER_DEFAULT,
                             FlagsFor(function->kind), dispatch.Params(), &fromInvoke, nullptr,
                             &argErr),
              S_OK);
    EXPECT_EQ(argErr, 999u) << "set although every argument converted";
    ExpectOneCall(*object, order[p], recorded);
    EXPECT_TRUE(SameVariant(fromInvoke, expected)) << "Invoke result";
  }
  // After both routes through every function, `object` must hold the sole reference; a call that
  // kept one would raise the count.
  EXPECT_EQ(object->RefCount(), 1u);
}

} // namespace
} // namespace plotra::automation::testing

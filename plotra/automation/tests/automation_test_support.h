// Helpers of the automation tests: calls through the raw function table,
// argument values in exact and coercible forms, the results the recorder's
// canned values should give, and a deep comparison of VARIANTs.
#pragma once

#include "plotra/automation/members.h"
#include "plotra/automation/recording_plotra.h"
#include "plotra/automation/value_traits.h"

#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace plotra::automation::testing {

using platform::com::Variant;

// The function-table slot a pointer to a virtual member function names, by
// its representation in the Itanium C++ ABI (GCC and Clang): on x86-64 the
// pointer word is 1 + the byte offset of the slot; on ARM the pointer word
// is the offset and the adjustment's low bit marks a virtual function.
// -1 for a non-virtual function.
template <class MemberPointer> std::ptrdiff_t SlotOf(MemberPointer pointer) {
  static_assert(sizeof(MemberPointer) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t words[2];
  std::memcpy(words, &pointer, sizeof words);
#if defined(__arm__) || defined(__aarch64__)
  if ((words[1] & 1) == 0) return -1;
  return words[0] / std::ptrdiff_t(sizeof(void *));
#else
  if ((words[0] & 1) == 0) return -1;
  return (words[0] - 1) / std::ptrdiff_t(sizeof(void *));
#endif
}

// The C function type of a function-table entry: the object first, then the
// declared arguments and the result pointer.
template <ValueType result, ValueType... args> struct RawSignature {
  using Type = std::conditional_t<result == ValueType::Void,
                                  HRESULT (*)(IPlotra *, typename ValueTraits<args>::Type...),
                                  HRESULT (*)(IPlotra *, typename ValueTraits<args>::Type...,
                                              typename ValueTraits<result>::Type *)>;
};

// Calls the entry at `slot` of the object's function table as a C client
// does, with the signature of `function`, the arguments taken from VARIANTs
// of the exact declared types.
template <auto function, ValueType result, ValueType... args> struct SlotCall {
  using Raw = typename RawSignature<result, args...>::Type;

  static Raw EntryAt(IPlotra *object, std::size_t slot) {
    void *const *table = *reinterpret_cast<void *const *const *>(object);
    return reinterpret_cast<Raw>(table[slot]);
  }

  // The result stored into `out` (holding nothing) on success.
  static HRESULT Call(IPlotra *object, std::size_t slot, const VARIANT *arguments, VARIANT *out) {
    const Raw raw = EntryAt(object, slot);
    return FunctionCall<function, result, args...>::Run(
        [&](auto... a) { return raw(object, a...); }, arguments, *out);
  }

  // The result pointer passed as given (null included), for a function
  // with a result.
  static HRESULT CallWithResultPointer(IPlotra *object, std::size_t slot, const VARIANT *arguments,
                                       void *resultPointer) {
    return WithPointer(EntryAt(object, slot), object, arguments, resultPointer,
                       std::make_index_sequence<sizeof...(args)>());
  }

private:
  template <std::size_t... index>
  static HRESULT WithPointer(Raw raw, IPlotra *object, const VARIANT *arguments,
                             void *resultPointer, std::index_sequence<index...>) {
    if constexpr (result == ValueType::Void) {
      (void)raw, (void)object, (void)arguments, (void)resultPointer;
      return E_NOTIMPL;
    } else {
      return raw(object, ValueTraits<args>::From(arguments[index])...,
                 static_cast<typename ValueTraits<result>::Type *>(resultPointer));
    }
  }
};

struct TableEntry {
  std::ptrdiff_t slot; // where IPlotra declares the function
  HRESULT (*callSlot)(IPlotra *object, std::size_t slot, const VARIANT *arguments, VARIANT *out);
  HRESULT(*callWithResultPointer)
  (IPlotra *object, std::size_t slot, const VARIANT *arguments, void *resultPointer);
};

// Frees what a function's result variable holds after a successful call
// (a text or a VARIANT), given its address.
void FreeResult(const FunctionInfo &function, void *resultPointer);

// Exact-typed arguments for a function (the first of ArgumentFor's values).
std::vector<Variant> ExactArguments(const FunctionInfo &function);

// For each function position, its declared slot and its raw caller.
const std::vector<TableEntry> &FunctionTableEntries();

// One argument value: how Invoke's caller passes it (often of another type,
// converted by the rules of OLE Automation), how a compiled caller passes
// it (the exact declared type), and what the hook then records.
struct ArgumentValue {
  Variant invokeForm;
  Variant exactForm;
  Variant recorded;
};

// A distinct value for argument `index` of type `type`; the form of the
// Invoke path rotates through the conversions of its type.
ArgumentValue ArgumentFor(ValueType type, std::size_t index);

// What a function's result is, through either path, when the recorder
// answers with `canned`.
Variant ExpectedResult(const FunctionInfo &function, const CannedResults &canned);

// Equal type and value, arrays compared element by element with their
// dimensions and bounds.
::testing::AssertionResult SameVariant(const VARIANT &actual, const VARIANT &expected);

// The function-table order as the interface's documentation lists it, one
// function per line ("Refresh", "put BackColor", ...).
std::vector<std::string> DocumentedFunctionOrder();

// DISPPARAMS over arguments given in declared order: reversed, and for a
// put the value (the last one) named DISPID_PROPERTYPUT.
struct DispatchArguments {
  DispatchArguments(std::vector<Variant> declared, bool put);
  DispatchArguments(const DispatchArguments &) = delete;
  DispatchArguments &operator=(const DispatchArguments &) = delete;
  DISPPARAMS *Params() { return &params; }

  std::vector<Variant> reversed;
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{};
};

inline WORD FlagsFor(FunctionKind kind) {
  switch (kind) {
  case FunctionKind::Get:
    return DISPATCH_PROPERTYGET;
  case FunctionKind::Put:
    return DISPATCH_PROPERTYPUT;
  case FunctionKind::Method:
    break;
  }
  return DISPATCH_METHOD;
}

} // namespace plotra::automation::testing

// How each type of the type library sits in the interface's signatures and
// in a VARIANT, and the call of one interface function with its arguments
// taken from VARIANTs: the glue between IDispatch::Invoke and the function
// table.
#pragma once

#include "plotra/automation/plotra_interface.h"
#include "plotra/automation/value_types.h"

#include "platform/com/variant.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace plotra::automation {

// Type: the C++ type in the interface's signatures. From reads it from a
// VARIANT that holds exactly VarTypeOf(type); Store writes it into a VARIANT
// that holds nothing (a text or VARIANT passes its ownership); Discard frees
// a value that is not handed on.
template <ValueType type> struct ValueTraits;

template <> struct ValueTraits<ValueType::Void> { using Type = void; };

template <> struct ValueTraits<ValueType::I2> {
  using Type = SHORT;
  static Type From(const VARIANT &v) { return v.iVal; }
  static void Store(VARIANT &out, Type value) { out.vt = VT_I2, out.iVal = value; }
  static void Discard(Type &) {}
};

template <> struct ValueTraits<ValueType::I4> {
  using Type = LONG;
  static Type From(const VARIANT &v) { return v.lVal; }
  static void Store(VARIANT &out, Type value) { out.vt = VT_I4, out.lVal = value; }
  static void Discard(Type &) {}
};

template <> struct ValueTraits<ValueType::R8> {
  using Type = DOUBLE;
  static Type From(const VARIANT &v) { return v.dblVal; }
  static void Store(VARIANT &out, Type value) { out.vt = VT_R8, out.dblVal = value; }
  static void Discard(Type &) {}
};

template <> struct ValueTraits<ValueType::Bool> {
  using Type = VARIANT_BOOL;
  static Type From(const VARIANT &v) { return v.boolVal; }
  static void Store(VARIANT &out, Type value) { out.vt = VT_BOOL, out.boolVal = value; }
  static void Discard(Type &) {}
};

template <> struct ValueTraits<ValueType::Bstr> {
  using Type = BSTR;
  static Type From(const VARIANT &v) { return v.bstrVal; }
  static void Store(VARIANT &out, Type value) { out.vt = VT_BSTR, out.bstrVal = value; }
  static void Discard(Type &value) { SysFreeString(value), value = nullptr; }
};

template <> struct ValueTraits<ValueType::Color> {
  using Type = OLE_COLOR;
  static Type From(const VARIANT &v) { return v.ulVal; }
  static void Store(VARIANT &out, Type value) { out.vt = VT_UI4, out.ulVal = value; }
  static void Discard(Type &) {}
};

template <> struct ValueTraits<ValueType::Int> {
  using Type = INT;
  static Type From(const VARIANT &v) { return v.intVal; }
  static void Store(VARIANT &out, Type value) { out.vt = VT_INT, out.intVal = value; }
  static void Discard(Type &) {}
};

template <> struct ValueTraits<ValueType::MouseTool> {
  using Type = plrViewMouseToolVals;
  static Type From(const VARIANT &v) { return static_cast<Type>(v.lVal); }
  static void Store(VARIANT &out, Type value) { out.vt = VT_I4, out.lVal = LONG(value); }
  static void Discard(Type &) {}
};

template <> struct ValueTraits<ValueType::Variant> {
  using Type = VARIANT;
  static void Store(VARIANT &out, Type &value) { out = value, VariantInit(&value); }
  static void Discard(Type &value) { VariantClear(&value); }
};

// The pointer-to-member type of an interface function with these types.
template <ValueType result, ValueType... args> struct Signature {
  using Member = std::conditional_t<result == ValueType::Void,
                                    HRESULT (IPlotra::*)(typename ValueTraits<args>::Type...),
                                    HRESULT (IPlotra::*)(typename ValueTraits<args>::Type...,
                                                         typename ValueTraits<result>::Type *)>;
};

// One function of the interface called with arguments taken from VARIANTs.
// `function` must have exactly the signature the types give (checked at
// compile time), so the table that lists them cannot drift from IPlotra.
template <auto function, ValueType result, ValueType... args> struct FunctionCall {
  static_assert(std::is_same_v<decltype(function), typename Signature<result, args...>::Member>,
                "the function's signature differs from its listed types");

  // Calls `call` with the typed arguments (and the address of the result
  // variable). `arguments` are in declared order, each holding exactly its
  // declared VARTYPE. On success the result is stored into `out`, which
  // holds nothing; on failure it is freed.
  template <class Call> static HRESULT Run(Call &&call, const VARIANT *arguments, VARIANT &out) {
    return RunIndexed(std::forward<Call>(call), arguments, out,
                      std::make_index_sequence<sizeof...(args)>());
  }

  // The call through the object's function table, as a compiled host makes it.
  static HRESULT Invoke(IPlotra *object, const VARIANT *arguments, VARIANT *out) {
    return Run([object](auto... a) { return (object->*function)(a...); }, arguments, *out);
  }

private:
  template <class Call, std::size_t... index>
  static HRESULT RunIndexed(Call &&call, const VARIANT *arguments, VARIANT &out,
                            std::index_sequence<index...>) {
    (void)arguments;
    if constexpr (result == ValueType::Void) {
      (void)out;
      return call(ValueTraits<args>::From(arguments[index])...);
    } else {
      typename ValueTraits<result>::Type value{};
      const HRESULT hr = call(ValueTraits<args>::From(arguments[index])..., &value);
      if (SUCCEEDED(hr))
        ValueTraits<result>::Store(out, value);
      else
        ValueTraits<result>::Discard(value);
      return hr;
    }
  }
};

} // namespace plotra::automation

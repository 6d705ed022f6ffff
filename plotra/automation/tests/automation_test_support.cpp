/*
 * Turns the tables' argument types and the recorder's canned answers into concrete VARIANTs, and
 * judges whether a VARIANT received matches. ArgumentFor derives a value from type and position
 * alone, so the loose form given to Invoke, the exact form for a raw call and the recorded form
 * agree even when requested separately. Expected results take a similar path: ExpectedResult
 * builds one from the canned values and SameVariant compares it with the actual one. Argument
 * lists stay in declared order until DispatchArguments reverses them.
 */
#include "automation_test_support.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace plotra::automation::testing {

namespace {

// The digits and minus sign from to_string are ASCII, so each char widens directly to one UTF-16
// unit.
std::u16string Decimal(long long value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// For types or payloads the Variant constructors do not give, such as VT_INT, a null BSTR or a
// VT_BOOL holding 1. The callback must write the union member that belongs to `vt`.
Variant Exact(VARTYPE vt, auto store) {
  Variant v;
  v.vt = vt;
  store(static_cast<VARIANT &>(v));
  return v;
}

// A VT_ARRAY of `vt` elements with the given lower bounds and counts (first
// dimension first), filled element by element through SafeArrayPutElement.
Variant MakeArray(VARTYPE vt, std::vector<SAFEARRAYBOUND> bounds,
                  const std::vector<std::pair<std::vector<LONG>, const void *>> &elements) {
  SAFEARRAY *array = SafeArrayCreate(vt, UINT(bounds.size()), bounds.data());
  if (array == nullptr) throw std::runtime_error("SafeArrayCreate failed");
  // SafeArrayPutElement copies each value, so the pointers need to stay valid only until this loop
  // ends.
  for (const auto &[index, value] : elements)
    if (FAILED(SafeArrayPutElement(array, index.data(), const_cast<void *>(value))))
      throw std::runtime_error("SafeArrayPutElement failed");
  return Variant::AdoptArray(array, vt);
}

} // namespace

// The variadic part is the result type followed by the argument types. `position` is not used: an
// entry's place in the vector comes from the order of the list, while its slot comes from the
// member pointer.
#define PLOTRA_TABLE_ENTRY(position, function, ...)                                                \
  TableEntry{SlotOf(&IPlotra::function), &SlotCall<&IPlotra::function, __VA_ARGS__>::Call,         \
             &SlotCall<&IPlotra::function, __VA_ARGS__>::CallWithResultPointer},

const std::vector<TableEntry> &FunctionTableEntries() {
  static const std::vector<TableEntry> entries{PLOTRA_FOR_EACH_FUNCTION(PLOTRA_TABLE_ENTRY)};
  return entries;
}

#undef PLOTRA_TABLE_ENTRY

// `resultPointer` must not be null for a text or a VARIANT. A null BSTR inside the variable is
// fine, and the other result types own nothing.
void FreeResult(const FunctionInfo &function, void *resultPointer) {
  if (function.result == ValueType::Bstr) SysFreeString(*static_cast<BSTR *>(resultPointer));
  if (function.result == ValueType::Variant) VariantClear(static_cast<VARIANT *>(resultPointer));
}

std::vector<Variant> ExactArguments(const FunctionInfo &function) {
  std::vector<Variant> arguments;
  const auto declared = ArgumentsOf(function);
  for (std::size_t i = 0; i < declared.size(); ++i)
    arguments.push_back(ArgumentFor(declared[i].type, i).exactForm);
  return arguments;
}

ArgumentValue ArgumentFor(ValueType type, std::size_t index) {
  const int i = int(index);
  switch (type) {
  case ValueType::I2:
  case ValueType::I4: {
    // Even values, so that x.5 rounds back to them (half to even) where
    // rounding half up would not.
    const long long v = type == ValueType::I2 ? 10 + 2 * i : 70000 + 2 * i;
    Variant invoke;
    // For I2, index 1 gives v = 12 passed as 12.5, and index 2 gives v = 14 passed as 13.5. Both
    // must round to v, which neither truncation nor always rounding up achieves for the pair.
    switch (i % 4) {
    case 0:
      invoke = Variant(Decimal(v));
      break;
    case 1:
      invoke = Variant(double(v) + 0.5);
      break;
    case 2:
      invoke = Variant(double(v) - 0.5);
      break;
    default:
      invoke = Variant(v); // VT_I8
      break;
    }
    Variant exact = type == ValueType::I2 ? Variant(short(v)) : Variant(int(v));
    return {invoke, exact, exact};
  }
  case ValueType::R8: {
    // A quarter is exact in binary, so for small indexes the float and text forms convert back to
    // precisely this double, and SameVariant can compare without a tolerance.
    const double v = 0.25 + i;
    Variant invoke;
    switch (i % 3) {
    case 0:
      invoke = Variant(v);
      break;
    case 1:
      invoke = Variant(Decimal(i) + u".25");
      break;
    default:
      invoke = Variant(float(v));
      break;
    }
    return {invoke, Variant(v), Variant(v)};
  }
  case ValueType::Bool: {
    const bool v = i % 2 == 0;
    Variant invoke;
    switch (i % 4) {
    case 0:
      invoke = Variant(true);
      break;
    case 1:
      invoke = Variant(false);
      break;
    case 2:
      invoke = Variant(7);
      break;
    default:
      invoke = Variant(u"False");
      break;
    }
    // A compiled caller may pass any non-zero value as true.
    Variant exact = Exact(VT_BOOL, [&](VARIANT &x) { x.boolVal = v ? 1 : 0; });
    // The exact form holds 1 but the recorded form is made from a bool, so the two match only
    // after the raw value has been normalised.
    return {invoke, exact, Variant(v)};
  }
  case ValueType::Bstr: {
    std::u16string text;
    Variant invoke;
    switch (i % 3) {
    case 0:
      text = u"tab\tnul";
      // The NUL is appended on its own because a literal appended as a pointer would end at it.
      // The view carries the length, so all 12 units for index 0 reach the BSTR.
      text += u'\0';
      text += u"end" + Decimal(i);
      invoke = Variant(std::u16string_view(text));
      break;
    case 1:
      text = Decimal(42 + i);
      invoke = Variant(42 + i);
      break;
    default:
      // Index 2 passes the number 4.5 and expects "4.5", with a point whatever the user's locale.
      text = Decimal(2 + i) + u".5";
      invoke = Variant(2.5 + i);
      break;
    }
    return {invoke, Variant(std::u16string_view(text)), Variant(std::u16string_view(text))};
  }
  case ValueType::Color: {
    const unsigned v = 0x00102030u + unsigned(i);
    Variant invoke;
    switch (i % 3) {
    case 0:
      invoke = Variant(v);
      break;
    case 1:
      invoke = Variant(int(v));
      break;
    default:
      invoke = Variant(Decimal(v));
      break;
    }
    return {invoke, Variant(v), Variant(v)};
  }
  case ValueType::MouseTool: {
    const int v = plrLine + i;
    Variant invoke;
    switch (i % 3) {
    case 0:
      invoke = Variant(short(v));
      break;
    case 1:
      invoke = Variant(v);
      break;
    default:
      invoke = Variant(Decimal(v));
      break;
    }
    return {invoke, Variant(v), Variant(v)};
  }
  case ValueType::Int: {
    const int v = 1000 + i;
    // The int constructor gives VT_I4, so the exact form needs Exact to be VT_INT. The recorded
    // form stays VT_I4.
    return {Variant(short(v)), Exact(VT_INT, [&](VARIANT &x) { x.intVal = v; }), Variant(v)};
  }
  case ValueType::Void:
  case ValueType::Variant:
    break;
  }
  // A function that declares an argument of such a type fails loudly here instead of being tested
  // with a made-up value.
  throw std::logic_error("no argument of this type");
}

Variant ExpectedResult(const FunctionInfo &function, const CannedResults &canned) {
  switch (function.result) {
  case ValueType::Void:
    return Variant();
  case ValueType::I2:
    return Variant(short(canned.i2));
  case ValueType::I4:
    return Variant(int(canned.i4));
  case ValueType::R8:
    return Variant(canned.r8);
  case ValueType::Bool:
    return Variant(canned.boolean);
  case ValueType::Bstr:
    // A null BSTR, not an empty one: SameVariant tells them apart.
    if (canned.nullText) return Exact(VT_BSTR, [](VARIANT &x) { x.bstrVal = nullptr; });
    return Variant(std::u16string_view(canned.text));
  case ValueType::Color:
    return Variant(unsigned(canned.color));
  case ValueType::Int:
    return Exact(VT_INT, [&](VARIANT &x) { x.intVal = canned.i4; });
  case ValueType::MouseTool:
    return Variant(int(canned.mouseTool));
  case ValueType::Variant:
    break;
  }
  // Holds addresses only, so the values they point to must outlive the MakeArray call.
  std::vector<std::pair<std::vector<LONG>, const void *>> elements;
  switch (function.content) {
  case VariantContent::I4Array:
    for (std::size_t k = 0; k < canned.i4Array.size(); ++k)
      elements.push_back({{LONG(k)}, &canned.i4Array[k]});
    return MakeArray(VT_I4, {{ULONG(canned.i4Array.size()), 0}}, elements);
  case VariantContent::I2Array:
    for (std::size_t k = 0; k < canned.i2Array.size(); ++k)
      elements.push_back({{LONG(k)}, &canned.i2Array[k]});
    return MakeArray(VT_I2, {{ULONG(canned.i2Array.size()), 0}}, elements);
  case VariantContent::Record: {
    // The nearest sticky point: the shape number (VT_I4), the point (VT_I2).
    const Variant shape(int(canned.stickyPoint.shapeNumber));
    const Variant point(short(canned.stickyPoint.stickyPoint));
    return MakeArray(VT_VARIANT, {{2, 0}}, {{{0}, &shape}, {{1}, &point}});
  }
  case VariantContent::RecordArray: {
    // Intersection points: one row each, columns shape (VT_I4), x, y (VT_R8).
    std::vector<Variant> cells;
    cells.reserve(canned.intersections.size() * 3);
    for (std::size_t row = 0; row < canned.intersections.size(); ++row) {
      const IntersectionPoint &p = canned.intersections[row];
      cells.push_back(Variant(int(p.shapeNumber)));
      cells.push_back(Variant(p.x));
      cells.push_back(Variant(p.y));
    }
    // Addresses are taken only after the last push_back, since growth could move the cells. Cell
    // 4, for example, goes to row 1, column 1: the x of the second point.
    for (std::size_t k = 0; k < cells.size(); ++k)
      elements.push_back({{LONG(k / 3), LONG(k % 3)}, &cells[k]});
    // Without intersections this is an array of 0 by 3, which still has bounds to compare.
    return MakeArray(VT_VARIANT, {{ULONG(canned.intersections.size()), 0}, {3, 0}}, elements);
  }
  case VariantContent::None:
    break;
  }
  throw std::logic_error("a VARIANT result without content");
}

::testing::AssertionResult SameVariant(const VARIANT &actual, const VARIANT &expected) {
  auto fail = [&](const std::string &why) {
    return ::testing::AssertionFailure()
           << why << " (vt " << actual.vt << ", expected vt " << expected.vt << ")";
  };
  // Equal numbers of different types do not match: VT_I4 is not accepted for VT_INT.
  if (actual.vt != expected.vt) return fail("types differ");
  if (actual.vt & VT_ARRAY) {
    SAFEARRAY *a = actual.parray, *e = expected.parray;
    if (a == nullptr || e == nullptr) return fail("an array is missing");
    const UINT dims = SafeArrayGetDim(a);
    if (dims != SafeArrayGetDim(e)) return fail("dimension counts differ");
    std::size_t count = 1;
    // SAFEARRAY dimensions are numbered from 1.
    for (UINT d = 1; d <= dims; ++d) {
      LONG al = 0, au = 0, el = 0, eu = 0;
      SafeArrayGetLBound(a, d, &al), SafeArrayGetUBound(a, d, &au);
      SafeArrayGetLBound(e, d, &el), SafeArrayGetUBound(e, d, &eu);
      if (al != el || au != eu)
        return fail("bounds of dimension " + std::to_string(d) + " differ: " + std::to_string(al) +
                    ".." + std::to_string(au) + " against " + std::to_string(el) + ".." +
                    std::to_string(eu));
      // Bounds 0..1 and 0..2 give 2 * 3 = 6 elements. An empty dimension has its upper bound one
      // below the lower, which makes the count 0.
      count *= std::size_t(au - al + 1);
    }
    VARTYPE at = 0, et = 0;
    SafeArrayGetVartype(a, &at), SafeArrayGetVartype(e, &et);
    if (at != et) return fail("element types differ");
    if (count == 0) return ::testing::AssertionSuccess();
    if (at == VT_VARIANT) {
      // Dimensions and bounds already agree, so the same flat index names the same cell in both
      // arrays.
      const auto *av = static_cast<const VARIANT *>(a->pvData);
      const auto *ev = static_cast<const VARIANT *>(e->pvData);
      for (std::size_t k = 0; k < count; ++k) {
        auto same = SameVariant(av[k], ev[k]);
        if (!same) return fail("element " + std::to_string(k) + ": " + same.message());
      }
      return ::testing::AssertionSuccess();
    }
    // Comparing bytes suffices for the VT_I4 and VT_I2 arrays that ExpectedResult builds.
    if (std::memcmp(a->pvData, e->pvData, count * SafeArrayGetElemsize(a)) != 0)
      return fail("elements differ");
    return ::testing::AssertionSuccess();
  }
  bool same = false;
  switch (actual.vt) {
  case VT_EMPTY:
  case VT_NULL:
    same = true;
    break;
  case VT_BSTR:
    same = platform::com::BstrView(actual.bstrVal) == platform::com::BstrView(expected.bstrVal) &&
           (actual.bstrVal == nullptr) == (expected.bstrVal == nullptr);
    break;
  case VT_R8:
    same = actual.dblVal == expected.dblVal;
    break;
  case VT_I2:
  case VT_BOOL:
    // boolVal shares these 16 bits, so a VT_BOOL of 1 differs from VARIANT_TRUE, which is -1.
    same = actual.iVal == expected.iVal;
    break;
  case VT_I4:
  case VT_UI4:
  case VT_INT:
    // The three types share the same 32 bits of the union, and equality does not depend on the
    // sign.
    same = actual.lVal == expected.lVal;
    break;
  default:
    return fail("no comparison for this type");
  }
  if (same) return ::testing::AssertionSuccess();
  // Text for the failure message only. VARIANT_ALPHABOOL words booleans instead of showing them as
  // -1 and 0.
  Variant a, e;
  VariantChangeType(&a, &actual, VARIANT_ALPHABOOL, VT_BSTR);
  VariantChangeType(&e, &expected, VARIANT_ALPHABOOL, VT_BSTR);
  return fail("values differ: " + platform::com::BstrToUtf8(a.bstrVal) + " against " +
              platform::com::BstrToUtf8(e.bstrVal));
}

std::vector<std::string> DocumentedFunctionOrder() {
  std::ifstream in(std::string(HS_TEST_DATA_DIR) + "/function_order.txt");
  // Throwing keeps a missing file from passing as an empty list.
  if (!in) throw std::runtime_error("function_order.txt is missing");
  std::vector<std::string> order;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) order.push_back(line);
  return order;
}

// IDispatch expects the last argument first. Declared (index, value) becomes (value, index), which
// puts a put's value at rgvarg[0], where the first named identifier refers. `params` points into
// this object's own members, which is why copying is deleted.
DispatchArguments::DispatchArguments(std::vector<Variant> declared, bool put)
    : reversed(std::move(declared)) {
  std::reverse(reversed.begin(), reversed.end());
  // Invoke steps through this as an array of plain VARIANTs, so Variant must not add data members.
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = UINT(reversed.size());
  if (put) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
}

} // namespace plotra::automation::testing

// The vocabulary of the automation interface's description: the types its
// arguments and results have, the kinds of its functions, and the records
// that describe members, functions and events. The tables themselves are
// generated from type_library.table (plotra/automation/plotra_members.h,
// plotra/automation/cad_events.h).
#pragma once

#include "platform/com/dispatch.h"

#include <cstdint>
#include <string_view>

namespace plotra::automation {

// A type of the type library.
enum class ValueType : std::uint8_t {
  Void,      // no result
  I2,        // SHORT, VT_I2
  I4,        // LONG, VT_I4
  R8,        // DOUBLE, VT_R8
  Bool,      // VARIANT_BOOL, VT_BOOL
  Bstr,      // BSTR, VT_BSTR
  Color,     // OLE_COLOR, VT_UI4
  Int,       // INT, VT_INT
  MouseTool, // plrViewMouseToolVals, VT_I4
  Variant,   // VARIANT (results only); VariantContent says what it carries
};

// What a VARIANT result carries.
enum class VariantContent : std::uint8_t {
  None,
  I4Array,     // a zero-based VT_ARRAY of VT_I4
  I2Array,     // a zero-based VT_ARRAY of VT_I2
  Record,      // a zero-based VT_ARRAY of VT_VARIANT, one element per field
  RecordArray, // a two-dimensional VT_ARRAY of VT_VARIANT: rows, then fields
};

enum class FunctionKind : std::uint8_t { Method, Get, Put };

struct Argument {
  std::string_view name;
  ValueType type;
};

// A record carried by a VARIANT result.
struct RecordInfo {
  std::string_view name;
  std::uint16_t firstField; // index into kRecordFields
  std::uint8_t fieldCount;
};

// One function of the interface's function table.
struct FunctionInfo {
  std::string_view member;
  FunctionKind kind;
  DISPID dispid;
  std::uint16_t position; // vtable slot - 7
  // Every argument before the result, in declared order: a method's
  // arguments, a getter's index arguments, a putter's index arguments and
  // then the value (named "newVal").
  std::uint16_t firstArgument; // index into kArguments
  std::uint8_t argumentCount;
  ValueType result; // Void for putters and methods without result
  VariantContent content;
  std::int8_t record; // index into kRecords for Record and RecordArray, else -1
  bool runTimeOnly;   // a getter refused in design mode
  bool hidden;
};

enum class MemberKind : std::uint8_t { Method, Property };

struct MemberInfo {
  std::string_view name;
  DISPID dispid;
  MemberKind kind;
  bool writable;
  bool runTimeOnly; // its getter is run-time only
  bool hidden;
  std::uint16_t function;   // position of the method or the getter
  std::int16_t putFunction; // position of the putter, -1 for none
};

// One event of the outgoing dispinterface.
struct EventInfo {
  std::string_view name;
  DISPID dispid;
  std::uint16_t firstArgument; // index into kEventArguments
  std::uint8_t argumentCount;
};

// The VARTYPE a value of `type` travels as in a VARIANT (VT_EMPTY for Void).
constexpr VARTYPE VarTypeOf(ValueType type) {
  switch (type) {
  case ValueType::I2:
    return VT_I2;
  case ValueType::I4:
  case ValueType::MouseTool:
    return VT_I4;
  case ValueType::R8:
    return VT_R8;
  case ValueType::Bool:
    return VT_BOOL;
  case ValueType::Bstr:
    return VT_BSTR;
  case ValueType::Color:
    return VT_UI4;
  case ValueType::Int:
    return VT_INT;
  case ValueType::Variant:
    return VT_VARIANT;
  case ValueType::Void:
    break;
  }
  return VT_EMPTY;
}

} // namespace plotra::automation

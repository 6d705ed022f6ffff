// Look-ups in the generated tables of the automation interface
// (plotra/automation/plotra_members.h).
#pragma once

#include "plotra/automation/plotra_members.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace plotra::automation {

// Every argument before the result, in declared order.
constexpr std::span<const Argument> ArgumentsOf(const FunctionInfo &function) {
  return {kArguments.data() + function.firstArgument, function.argumentCount};
}

constexpr std::span<const Argument> FieldsOf(const RecordInfo &record) {
  return {kRecordFields.data() + record.firstField, record.fieldCount};
}

// The member with that dispatch identifier, or null.
constexpr const MemberInfo *FindMember(DISPID dispid) {
  const auto found =
      std::lower_bound(kMembersByDispid.begin(), kMembersByDispid.end(), dispid,
                       [](std::uint16_t index, DISPID id) { return kMembers[index].dispid < id; });
  if (found == kMembersByDispid.end() || kMembers[*found].dispid != dispid) return nullptr;
  return &kMembers[*found];
}

// The function of a member by its exact name and kind, or null.
constexpr const FunctionInfo *FindFunction(std::string_view member, FunctionKind kind) {
  for (const FunctionInfo &function : kFunctions)
    if (function.member == member && function.kind == kind) return &function;
  return nullptr;
}

// The function's name as the function-table order writes it: "Refresh",
// "get BackColor", "put BackColor".
inline std::string FunctionName(const FunctionInfo &function) {
  const std::string member(function.member);
  switch (function.kind) {
  case FunctionKind::Get:
    return "get " + member;
  case FunctionKind::Put:
    return "put " + member;
  case FunctionKind::Method:
    break;
  }
  return member;
}

} // namespace plotra::automation

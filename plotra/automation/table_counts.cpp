// The interface's published dimensions, checked against its table when the
// library is built: a member lost, doubled or given the wrong kind or flag in
// type_library.table stops the build here.
#include "plotra/automation/cad_events.h"
#include "plotra/automation/members.h"

namespace plotra::automation {
namespace {

template <class Table, class Predicate> constexpr int CountIf(const Table &table, Predicate p) {
  int n = 0;
  for (const auto &entry : table)
    if (p(entry)) ++n;
  return n;
}

constexpr bool IsMethod(const MemberInfo &m) {
  return m.kind == MemberKind::Method;
}
constexpr bool IsProperty(const MemberInfo &m) {
  return m.kind == MemberKind::Property;
}
constexpr bool IsWritable(const MemberInfo &m) {
  return m.writable;
}
constexpr bool IsRunTimeOnlyGetter(const FunctionInfo &f) {
  return f.runTimeOnly;
}
constexpr bool IsHidden(const FunctionInfo &f) {
  return f.hidden;
}

static_assert(kMembers.size() == 308, "members");
static_assert(CountIf(kMembers, IsMethod) == 131, "methods");
static_assert(CountIf(kMembers, IsProperty) == 177, "properties");
static_assert(CountIf(kMembers, IsWritable) == 139, "writable properties");
static_assert(kFunctions.size() == 447, "interface functions, getters and putters apart");
static_assert(kFunctions.size() == 131 + 177 + 139, "a function per method, getter and putter");
static_assert(CountIf(kFunctions, IsRunTimeOnlyGetter) == 103, "run-time-only getters");
static_assert(CountIf(kFunctions, IsHidden) == 4, "the hidden accessors of two properties");
static_assert(kEvents.size() == 18, "events");

} // namespace
} // namespace plotra::automation

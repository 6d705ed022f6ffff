// The members of group shapes (type 18), named by the group's shape
// number. A number that is no group answers false, -1, or S_FALSE for the
// list of members.

#include "plotra/control/plotra_control.h"
#include "plotra/view/view_ops.h"

#include <optional>

namespace plotra {

// The HRESULT is S_OK even when the view operation refuses, so a host learns the outcome from
// `result` alone.
HRESULT CPlotra::DoGroupAddShape(LONG groupNumber, LONG shapeNumber, bool &result) {
  result = plotra::GroupAddShape(View(), groupNumber, shapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoGroupAddSelection(LONG groupNumber, bool &result) {
  result = plotra::GroupAddSelection(View(), groupNumber);
  return S_OK;
}

HRESULT CPlotra::DoGroupRemoveShape(LONG groupNumber, LONG shapeNumber, bool &result) {
  result = plotra::GroupRemoveShape(View(), groupNumber, shapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoGroupRemoveAll(LONG groupNumber, bool &result) {
  result = plotra::GroupRemoveAll(View(), groupNumber);
  return S_OK;
}

HRESULT CPlotra::GetGroupShapeCount(LONG groupNumber, LONG &value) {
  value = plotra::GetGroupShapeCount(View(), groupNumber);
  return S_OK;
}

HRESULT CPlotra::GetGroupShapeNumbers(LONG groupNumber, std::vector<LONG> &value) {
  // The optional keeps two answers apart: no value gives S_FALSE and leaves `value` untouched,
  // while a list without entries gives S_OK and an empty `value`.
  std::optional<std::vector<std::int32_t>> numbers =
      plotra::GetGroupShapeNumbers(View(), groupNumber);
  if (!numbers) return S_FALSE;
  // Copying by iterators replaces what the caller's vector held and converts each number, so it
  // works whether or not LONG and std::int32_t are the same type.
  value.assign(numbers->begin(), numbers->end());
  return S_OK;
}

HRESULT CPlotra::GetGroupAction(LONG groupNumber, SHORT &value) {
  value = SHORT(plotra::GetGroupAction(View(), groupNumber));
  return S_OK;
}

HRESULT CPlotra::PutGroupAction(LONG groupNumber, SHORT value) {
  // Nothing from the view operation is passed back: the host gets S_OK in every case.
  plotra::SetGroupAction(View(), groupNumber, value);
  return S_OK;
}

} // namespace plotra

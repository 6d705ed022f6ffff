#pragma once
// Tables that bind many alike members at once. A family of members that
// differ only in the field they reach lists them as rows of an X-macro
// table and expands the table into the hooks of CPlotra (inside namespace
// plotra, in its members_*.cpp), so each member is one row and the shape
// of its getter and putter is written once for the family. Members with a
// rule or side effect of their own stay written out in their family's file.
//
// Rows for settings the view stores (PLOTRA_STORED_MEMBER):
//   X(Name, HostType, place, rule, redraw)
// bind GetName(HostType &) and PutName(HostType) to `View().place`. The
// getter answers the stored value in the host's type (a stored flag reads
// true when non-zero); the putter stores rule(view, value) in the stored
// type (true as 1, false as 0) and then, for redraw Full (not None), asks
// for a full redraw. A rule is AsGiven or a function of the family taking
// (const CCadView &, HostType) and answering the value to store.

#include "plotra/control/member_conventions.h"

#include "plotra/view/cad_view.h"
#include "plotra/view/view_ops_styles.h"

#include "platform/com/hresult.h"
#include "platform/com/types.h"

#include <cstdint>

namespace plotra::members {

enum class Redraw { None, Full };

// The host's value stored as it is.
inline constexpr auto AsGiven = [](const CCadView &, auto value) { return value; };

template <typename Stored, typename Host> HRESULT ReadStored(const Stored &stored, Host &value) {
  value = Host(stored);
  return S_OK;
}

template <typename Stored, typename Host, typename Rule>
HRESULT WriteStored(CCadView &view, Stored &stored, Host value, Rule rule, Redraw redraw) {
  stored = Stored(rule(view, value));
  if (redraw == Redraw::Full) FullRedraw(view);
  return S_OK;
}

} // namespace plotra::members

#define PLOTRA_STORED_MEMBER(Name, HostType, place, rule, redraw)                                  \
  HRESULT CPlotra::Get##Name(HostType &value) {                                                    \
    return members::ReadStored(View().place, value);                                               \
  }                                                                                                \
  HRESULT CPlotra::Put##Name(HostType value) {                                                     \
    return members::WriteStored(View(), View().place, value, rule, members::Redraw::redraw);       \
  }

// ---- style fields and text formats ----

namespace plotra::members {

// A style field as the host's type shows it: colours whole, the other
// fields as 16-bit numbers.
template <typename Host> Host StyleResult(std::uint32_t field) {
  return Host(field);
}

// The host's value as the unsigned value a style writer takes: a colour as
// it is; a 16-bit number's bits, which the writer cuts to its field (pen
// width 4 bits, styles 3, the brush mode's parity).
inline std::uint32_t StyleArgument(OLE_COLOR value) {
  return value;
}
inline std::uint32_t StyleArgument(SHORT value) {
  return std::uint16_t(value);
}

} // namespace plotra::members

// The fields of a pen and brush style by the names members give them
// (StyleField::Name), with the type the host sees: X(Name, HostType). The
// connection-point markers have every field but the pen width.
#define PLOTRA_MARKER_STYLE_FIELDS(X)                                                              \
  X(PenFg, OLE_COLOR)                                                                              \
  X(PenStyle, SHORT)                                                                               \
  X(BrushFg, OLE_COLOR)                                                                            \
  X(BrushBg, OLE_COLOR)                                                                            \
  X(BrushStyle, SHORT)                                                                             \
  X(BrushMode, SHORT)

#define PLOTRA_STYLE_FIELDS(X)                                                                     \
  PLOTRA_MARKER_STYLE_FIELDS(X)                                                                    \
  X(PenWidth, SHORT)

// The four fields of a text format (TextFormatField::Name); the host sees
// each as a SHORT.
#define PLOTRA_TEXT_FORMAT_FIELDS(X)                                                               \
  X(Orientation)                                                                                   \
  X(Align)                                                                                         \
  X(Justify)                                                                                       \
  X(Scale)

// The four edges of a rectangle: the members' name, the CadRect field.
#define PLOTRA_RECT_EDGES(X)                                                                       \
  X(Left, left)                                                                                    \
  X(Top, top)                                                                                      \
  X(Right, right)                                                                                  \
  X(Bottom, bottom)

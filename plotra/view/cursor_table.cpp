#include "plotra/view/cursor_table.h"

#include "plotra/picture/cursor_file.h"

#include <QPixmap>

namespace plotra {

CursorTable::CursorTable() {
  // The built-in cursors by index: system cursors and the control's own
  // (drawn by Qt's standard shapes: resize arrows for the handles,
  // crosshairs for the drawing tools, a hand for panning).
  const Qt::CursorShape shapes[24] = {
      Qt::ArrowCursor,     Qt::ArrowCursor,     Qt::CrossCursor,   Qt::IBeamCursor,
      Qt::ArrowCursor,     Qt::SizeFDiagCursor, Qt::CrossCursor,   Qt::SizeVerCursor,
      Qt::CrossCursor,     Qt::SizeHorCursor,   Qt::UpArrowCursor, Qt::WaitCursor,
      Qt::ForbiddenCursor, Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::SizeFDiagCursor,
      Qt::OpenHandCursor,  Qt::CrossCursor,     Qt::CrossCursor,   Qt::SizeAllCursor,
      Qt::CrossCursor,     Qt::CrossCursor,     Qt::IBeamCursor,   Qt::SizeVerCursor,
  };
  for (Qt::CursorShape s : shapes)
    cursors_.emplace_back(s);
}

std::int16_t CursorTable::SetCursorById(int id) {
  int index = id > 23 ? id - 75 : id;
  if (index < 0 || index >= Count()) index = 0;
  current_ = std::int16_t(index);
  if (show) show(cursors_[std::size_t(index)]);
  return current_;
}

std::int32_t CursorTable::AddUserCursor(const std::string &path, std::string *error) {
  const auto cursor = ReadCursorFile(path, error);
  if (!cursor) return -1;
  cursors_.emplace_back(QPixmap::fromImage(cursor->image), cursor->hotspotX, cursor->hotspotY);
  return Count() - 1;
}

std::int16_t CursorTable::PublicCursorId(std::int32_t index) const {
  return std::int16_t(index < 24 ? index : Count() + 74);
}

} // namespace plotra

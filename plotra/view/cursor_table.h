#pragma once
// The view's mouse cursors: 24 built-in cursors, cursors the host adds from
// cursor files, and the cursor id each tool mode shows.

#include "plotra/document/tool_cursors.h"

#include <QCursor>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plotra {

class CursorTable {
public:
  CursorTable();

  ToolCursorIds toolIds;

  std::int32_t Count() const { return std::int32_t(cursors_.size()); }
  const QCursor &At(std::int32_t index) const { return cursors_.at(std::size_t(index)); }

  std::int16_t GetViewMousePointer(int mode) const { return toolIds.Get(mode); }
  void SetViewMousePointer(int mode, std::int16_t id) { toolIds.Set(mode, id); }
  // Ids above 23 name user cursors (index = id - 75); an unknown index
  // becomes 0. The index becomes current and the cursor is shown through
  // `show`. Answers the index.
  std::int16_t SetCursorById(int id);
  // Appends the cursor of a cursor file (its first 4 MiB are read); its
  // index, or -1 when the file cannot be read (`error` then says why).
  std::int32_t AddUserCursor(const std::string &path, std::string *error = nullptr);
  // The id the host uses for a cursor index.
  std::int16_t PublicCursorId(std::int32_t index) const;
  std::int16_t GetCurrentCursor() const { return current_; }

  // Sets the cursor on the window (SetCursor); none in tests.
  std::function<void(const QCursor &)> show;

private:
  std::vector<QCursor> cursors_;
  std::int16_t current_ = 0;
};

} // namespace plotra

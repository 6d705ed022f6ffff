#pragma once
// The drawing's mouse cursors: 24 built-in cursors, cursors the host adds
// from cursor files, the cursor id each tool mode shows, and the parser that
// reads a cursor file's image and hotspot.

#include <QCursor>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plotra {

// Cursor id per tool mode -4..11. Modes without a slot of their own (1,
// 12..20 and any other) share the slot of mode 1.
struct ToolCursorIds {
  ToolCursorIds();
  std::int16_t Get(int mode) const;
  // Stores the id unchecked for modes -4..11; other modes are ignored.
  void Set(int mode, std::int16_t id);

  std::array<std::int16_t, 16> ids;
};

// Mode numbers the shape handles borrow their cursors from.
inline constexpr int kModeRoundRectangle = 2;
inline constexpr int kModeLine = 3;
inline constexpr int kModeTwoPointEllipse = 4;
inline constexpr int kModeFreehand = 7;

// One image of a cursor file with its hotspot.
struct CursorImage {
  QImage image;
  int hotspotX = 0;
  int hotspotY = 0;
};

// Reads a Windows cursor file (.cur): the directory, the hotspot of its
// first image, and the image itself (a device-independent bitmap with its
// AND mask, or a PNG). None for anything malformed.
std::optional<CursorImage> ParseCursorFile(std::span<const std::uint8_t> bytes);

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
  // Appends the cursor of a cursor file; its index, or -1 when the file
  // cannot be read.
  std::int32_t AddUserCursor(const std::string &path);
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

// The drawing's fonts. Texts name their font by handle, the index into the
// table; handle 0 is the default font ("Arial", 12) and cannot be closed.
// A font's size is a text height in world units, so text follows the zoom.
#pragma once

#include "platform/gdi/font.h"
#include "platform/gdi/types.h"
#include "plotra/picture/plotra_export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace plotra {

class ViewTransform;

class CLogFont {
public:
  CLogFont();
  virtual ~CLogFont() = default;

  platform::gdi::LogFont logfont;
  std::uint8_t open = 1;
  double size = 12.0;            // text height in world units
  double averageCharWidth = 0;   // world units
  std::int32_t averageWidth = 0; // face average width, design units
  std::int32_t cellHeight = 0;   // face cell height, design units

  double GetPointSize() const { return size; }
  void SetPointSize(double s) { size = s; }
  bool IsBold() const { return logfont.weight == platform::gdi::FW_BOLD; }
  void SetBold(bool on);
  bool IsItalic() const { return logfont.italic != 0; }
  void SetItalic(bool on) { logfont.italic = on ? 1 : 0; }
  bool IsUnderline() const { return logfont.underline != 0; }
  void SetUnderline(bool on) { logfont.underline = on ? 1 : 0; }
  bool IsStrikeOut() const { return logfont.strikeOut != 0; }
  void SetStrikeOut(bool on) { logfont.strikeOut = on ? 1 : 0; }
  std::string_view GetFaceName() const { return logfont.FaceName(); }
  // Cut to 31 bytes.
  void SetFaceName(std::string_view name) { logfont.SetFaceName(name); }

  // Reads the face's average width and cell height from the font database
  // and derives the average character width in world units. A face without
  // metrics leaves the average character width 0.
  void UpdateFaceMetrics(const ViewTransform &view);
  // The same with metrics already read for this face and style.
  void SetFaceMetrics(const std::optional<platform::gdi::FaceMetrics> &metrics,
                      const ViewTransform &view);
};

class PLOTRA_EXPORT FontTable {
public:
  FontTable() = default;
  FontTable(const FontTable &) = delete;
  FontTable &operator=(const FontTable &) = delete;

  std::int32_t Count() const { return std::int32_t(fonts_.size()); }
  // Null for a handle outside the table; closed fonts are returned too.
  CLogFont *GetFont(std::int32_t handle) const;
  // First open font with the same face (case-sensitive), weight, italic,
  // underline, strike-out and size; -1 when none.
  std::int32_t Find(const CLogFont &font) const;
  // Find for each font in turn, appending each that is not found (the fonts
  // of a layer file joining the table); answers their handles, -1 for a
  // null entry. Through a table of the open fonts, so a file of thousands
  // of fonts joins in time proportional to them.
  PLOTRA_INTERNAL std::vector<std::int32_t>
  FindOrAppend(std::vector<std::unique_ptr<CLogFont>> &fonts);

  // Opens the font of a font text "face,size,styles" (styles: letters B, I, U, S
  // in any order; anything else means none). An open font that matches is
  // reused (a request without bold also matches a bold font); otherwise the
  // first closed slot is reused or a font appended. The empty text answers
  // the default font 0. A text without size or style field, with a size
  // that is no number, or with a size not above 0 opens nothing and answers
  // kOpenFailed.
  static constexpr std::int32_t kOpenFailed = -1;
  std::int32_t OpenFont(const ViewTransform &view, std::string_view text);
  // The fields of a font text: the face (cut to 31 bytes, and at a NUL),
  // the size, and the styles.
  struct Request {
    std::string_view face;
    double size = 0;
    bool bold = false, italic = false, underline = false, strikeOut = false;
  };
  // OpenFont for many font texts in a row (the texts of an old file may ask for
  // thousands of fonts): the open fonts and the closed slots are put in
  // tables once, instead of a search of the whole table per text, and a
  // face's metrics are read once (they do not depend on the size). While an
  // opener is used the table must change only through it. No font is
  // opened at a handle above `maxHandle`: Open answers kOpenFailed instead.
  class PLOTRA_INTERNAL Opener {
  public:
    explicit Opener(FontTable &table, std::int32_t maxHandle = INT32_MAX);
    ~Opener();
    Opener(const Opener &) = delete;
    Opener &operator=(const Opener &) = delete;
    // What OpenFont answers for the font text.
    std::int32_t Open(const ViewTransform &view, std::string_view text);
    // The same for a font text given by its fields, which may hold any
    // byte (a face with a comma too): kOpenFailed for a size that is not a
    // finite number above 0.
    std::int32_t Open(const ViewTransform &view, const Request &request);
    // Whether a font of a face and style (italic, underline, strike-out)
    // not open yet can still be given a handle. Once it cannot, Open
    // finds only fonts open already, and a style it never met is refused
    // without being kept.
    bool CanAddFont() const;
    // Whether a font of the request's face and style (not its size or
    // weight) was ever open or asked for through this opener.
    bool Knows(const Request &request) const;

  private:
    struct Tables;
    FontTable &table_;
    std::int32_t maxHandle_;
    std::unique_ptr<Tables> tables_;
  };

  // A font like `handle` but of another size and average character width,
  // for a text that was scaled: an open font with that face, style and size
  // is reused, else a closed slot or a new one. Answers the handle, or -1
  // for an unknown handle. The font at `handle` itself never changes.
  std::int32_t OpenResized(const ViewTransform &view, std::int32_t handle, double size,
                           double averageCharWidth);

  // Counts the changes of the table's slots: a font placed, appended or
  // closed, the table emptied. An Opener kept across other calls is made
  // again once it has changed (a font changed in place through GetFont is
  // not counted).
  std::uint64_t Revision() const { return revision_; }

  // A valid handle of an open font becomes current; otherwise none is
  // current (-1). Answers the current handle.
  std::int32_t SetCurrent(std::int32_t handle);
  std::int32_t Current() const { return current_; }
  // False for handle 0 or below, unknown or closed fonts.
  bool CloseFont(std::int32_t handle);
  // Only when the table is empty: "Arial" 12 as handle 0, current.
  void AddDefaultFont(const ViewTransform &view);
  void DeleteAll();
  // Appends a font as read from a file; answers its handle.
  std::int32_t Append(std::unique_ptr<CLogFont> font);

  // platform::gdi::Font::Create for the logical font, made once and shared
  // while the same logical font is asked for again (texts of one face and
  // style at one pixel height, as a file may hold by the thousand): a
  // realised font depends only on its logical font, and making one costs a
  // search of the font database and a new font engine.
  PLOTRA_INTERNAL platform::gdi::Font Realize(const platform::gdi::LogFont &logFont);

private:
  std::int32_t PlaceFont(std::unique_ptr<CLogFont> font);

  std::vector<std::unique_ptr<CLogFont>> fonts_;
  std::int32_t current_ = -1;
  std::uint64_t revision_ = 0;
  // Realised fonts by their logical fonts; one goes when it holds
  // kRealizedHeld, so a long session of zooming keeps no font for ever.
  // This is the only place a realised font is kept, and it keeps few: a
  // realised font holds its font engines, and Qt's font cache, once it has
  // some hundreds of engines, walks all of them for every new one to free
  // those nobody holds. Held by the thousand (a file whose texts each ask
  // for a pixel height of their own), the engines made each walk longer:
  // 20,000 texts took minutes; 256 held, each new height took a fifth
  // longer than 64 held. A font realised again while one of its face and
  // size lives (a text turned at another angle) costs a look-up, not a
  // font engine, and keeps what that size measured.
  static constexpr std::size_t kRealizedHeld = 64;
  struct LogFontHash {
    static_assert(std::has_unique_object_representations_v<platform::gdi::LogFont>,
                  "equal logical fonts have equal bytes");
    std::size_t operator()(const platform::gdi::LogFont &logFont) const {
      return std::hash<std::string_view>()(
          std::string_view(reinterpret_cast<const char *>(&logFont), sizeof logFont));
    }
  };
  std::unordered_map<platform::gdi::LogFont, platform::gdi::Font, LogFontHash> realized_;
};

} // namespace plotra

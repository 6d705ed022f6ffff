#include "plotra/document/font_table.h"

#include "platform/text/number_format.h"
#include "plotra/document/view_transform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <queue>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plotra {

namespace {

using platform::gdi::FW_BOLD;
using platform::gdi::FW_NORMAL;

// The average character width in world units of a font whose face has
// been measured; a face without metrics has none (0).
double AverageCharWidth(const ViewTransform &view, const CLogFont &font) {
  if (font.cellHeight <= 0) return 0;
  const double pixels =
      std::round(double(std::abs(font.logfont.height)) * font.averageWidth / font.cellHeight);
  return view.PixelsToWorldX(pixels);
}

// A face's average width and cell height in design units (none: 0).
void SetDesignMetrics(CLogFont &font, const std::optional<platform::gdi::FaceMetrics> &metrics) {
  font.averageWidth = metrics ? metrics->avgWidth : 0;
  font.cellHeight = metrics ? metrics->cellHeight : 0;
}

// "face,size,styles" as the fields of a request (the face as written);
// none when a field is missing or the size is not a positive number.
std::optional<FontTable::Request> ParseFontText(std::string_view text) {
  const std::size_t c1 = text.find(',');
  if (c1 == std::string_view::npos) return std::nullopt;
  const std::size_t c2 = text.find(',', c1 + 1);
  if (c2 == std::string_view::npos) return std::nullopt;
  FontTable::Request out;
  out.face = text.substr(0, c1);

  std::string_view sizeText = text.substr(c1 + 1, c2 - c1 - 1);
  while (!sizeText.empty() && (sizeText.front() == ' ' || sizeText.front() == '\t'))
    sizeText.remove_prefix(1);
  std::size_t used = 0;
  const std::optional<long double> size = platform::text::readNumberPrefix(sizeText, used);
  if (!size || !std::isfinite(double(*size)) || !(*size > 0)) return std::nullopt;
  out.size = double(*size);

  const std::string_view styles = text.substr(c2 + 1);
  out.bold = styles.find('B') != std::string_view::npos;
  out.italic = styles.find('I') != std::string_view::npos;
  out.underline = styles.find('U') != std::string_view::npos;
  out.strikeOut = styles.find('S') != std::string_view::npos;
  return out;
}

} // namespace

CLogFont::CLogFont() {
  logfont.height = -12;
  logfont.weight = FW_NORMAL;
  logfont.charSet = platform::gdi::DEFAULT_CHARSET;
  logfont.outPrecision = platform::gdi::OUT_TT_PRECIS;
  logfont.SetFaceName("Arial");
}

void CLogFont::SetBold(bool on) {
  logfont.weight = on ? FW_BOLD : FW_NORMAL;
}

void CLogFont::UpdateFaceMetrics(const ViewTransform &view) {
  SetFaceMetrics(platform::gdi::QueryFaceMetrics(logfont), view);
}

void CLogFont::SetFaceMetrics(const std::optional<platform::gdi::FaceMetrics> &metrics,
                              const ViewTransform &view) {
  SetDesignMetrics(*this, metrics);
  averageCharWidth = AverageCharWidth(view, *this);
}

CLogFont *FontTable::GetFont(std::int32_t handle) const {
  if (handle < 0 || handle >= Count()) return nullptr;
  return fonts_[std::size_t(handle)].get();
}

std::int32_t FontTable::Find(const CLogFont &font) const {
  for (std::int32_t h = 0; h < Count(); ++h) {
    const CLogFont &f = *fonts_[std::size_t(h)];
    if (f.open && f.GetFaceName() == font.GetFaceName() &&
        f.logfont.weight == font.logfont.weight && f.logfont.italic == font.logfont.italic &&
        f.logfont.underline == font.logfont.underline &&
        f.logfont.strikeOut == font.logfont.strikeOut && f.size == font.size)
      return h;
  }
  return -1;
}

namespace {

// What Find matches an open font by.
struct FindKey {
  std::string face;
  std::int32_t weight = 0;
  std::uint8_t italic = 0, underline = 0, strikeOut = 0;
  double size = 0;
  bool operator==(const FindKey &) const = default;
};

struct FindKeyHash {
  std::size_t operator()(const FindKey &k) const {
    return std::hash<std::string>()(k.face) ^ std::hash<double>()(k.size) * 31 ^
           std::size_t(k.weight) << 4 ^ std::size_t(k.italic) << 1 ^ std::size_t(k.underline) << 2 ^
           std::size_t(k.strikeOut) << 3;
  }
};

FindKey KeyOf(const CLogFont &f) {
  return FindKey{std::string(f.GetFaceName()), f.logfont.weight,    f.logfont.italic,
                 f.logfont.underline,          f.logfont.strikeOut, f.size};
}

} // namespace

std::vector<std::int32_t> FontTable::FindOrAppend(std::vector<std::unique_ptr<CLogFont>> &fonts) {
  // Each key's first open font, as Find answers it.
  std::unordered_map<FindKey, std::int32_t, FindKeyHash> first;
  for (std::int32_t h = 0; h < Count(); ++h)
    if (fonts_[std::size_t(h)]->open) first.emplace(KeyOf(*fonts_[std::size_t(h)]), h);
  std::vector<std::int32_t> handles;
  handles.reserve(fonts.size());
  for (std::unique_ptr<CLogFont> &font : fonts) {
    if (!font) {
      handles.push_back(-1);
      continue;
    }
    FindKey key = KeyOf(*font);
    if (const auto it = first.find(key); it != first.end()) {
      handles.push_back(it->second);
      continue;
    }
    const bool open = font->open != 0;
    const std::int32_t handle = Append(std::move(font));
    if (open) first.emplace(std::move(key), handle);
    handles.push_back(handle);
  }
  return handles;
}

std::int32_t FontTable::PlaceFont(std::unique_ptr<CLogFont> font) {
  for (std::int32_t h = 0; h < Count(); ++h) {
    if (!fonts_[std::size_t(h)]->open) {
      fonts_[std::size_t(h)] = std::move(font);
      ++revision_;
      return h;
    }
  }
  return Append(std::move(font));
}

std::int32_t FontTable::OpenFont(const ViewTransform &view, std::string_view text) {
  return Opener(*this).Open(view, text);
}

namespace {

// A face name as a font stores it: at most 31 bytes, up to a NUL, the rest
// zero; equal names have equal bytes.
using FaceBytes = std::array<char, 32>;

FaceBytes FaceBytesOf(std::string_view face) {
  platform::gdi::LogFont stored;
  stored.SetFaceName(face.substr(0, face.find('\0')));
  return stored.faceName;
}

// What OpenFont matches an open font by, but the size (and bold: a request
// without bold takes a bold font too).
struct StyleKey {
  FaceBytes face{};
  bool italic = false, underline = false, strikeOut = false;
  bool operator==(const StyleKey &) const = default;
};

struct StyleKeyHash {
  std::size_t operator()(const StyleKey &k) const {
    const std::size_t h =
        std::hash<std::string_view>()(std::string_view(k.face.data(), k.face.size()));
    return h ^ (std::size_t(k.italic) << 1 | std::size_t(k.underline) << 2 |
                std::size_t(k.strikeOut) << 3);
  }
};

// The styles met, numbered as met: a file may name a face of its own for
// each of 100,000 texts.
class StyleNumbers {
public:
  // The style's number, a new one when it is new.
  std::uint32_t Number(const StyleKey &key) {
    return numbers_.try_emplace(key, std::uint32_t(numbers_.size())).first->second;
  }
  // The style's number; none when it was never numbered.
  std::optional<std::uint32_t> Find(const StyleKey &key) const {
    const auto it = numbers_.find(key);
    if (it == numbers_.end()) return std::nullopt;
    return it->second;
  }

private:
  std::unordered_map<StyleKey, std::uint32_t, StyleKeyHash> numbers_;
};

// The first open font of a style and size, and the first bold one.
struct FirstOpen {
  std::int32_t any = -1, bold = -1;
  void Note(std::int32_t handle, bool isBold) {
    if (any < 0 || handle < any) any = handle;
    if (isBold && (bold < 0 || handle < bold)) bold = handle;
  }
};

// FirstOpen by style number and size (an old file may ask for a size per
// text). Sizes match by their bits, which for the sizes asked for (finite,
// above 0) is matching by value.
class SizeTable {
public:
  FirstOpen *Find(std::uint32_t style, double size) {
    const auto it = first_.find(Key{style, std::bit_cast<std::uint64_t>(size)});
    return it == first_.end() ? nullptr : &it->second;
  }
  // The entry, added when there is none.
  FirstOpen &Get(std::uint32_t style, double size) {
    return first_[Key{style, std::bit_cast<std::uint64_t>(size)}];
  }

private:
  struct Key {
    std::uint32_t style;
    std::uint64_t sizeBits;
    bool operator==(const Key &) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key &k) const {
      return std::hash<std::uint64_t>()(k.sizeBits ^ (std::uint64_t(k.style) << 52 | k.style));
    }
  };
  std::unordered_map<Key, FirstOpen, KeyHash> first_;
};

} // namespace

struct FontTable::Opener::Tables {
  StyleNumbers styles;
  StyleKey lastStyle;                    // the style asked for last (texts come in runs)
  std::uint32_t lastNumber = UINT32_MAX; // and its number; none yet
  SizeTable open;
  std::priority_queue<std::int32_t, std::vector<std::int32_t>, std::greater<>> closed;
  // A face's metrics by style number, regular and bold: all QueryFaceMetrics
  // reads. Style numbers are dense.
  struct Metrics {
    std::array<std::optional<platform::gdi::FaceMetrics>, 2> of;
    std::array<bool, 2> read{};
  };
  std::vector<Metrics> metrics;

  std::uint32_t StyleNumber(const StyleKey &key) {
    if (lastNumber != UINT32_MAX && key == lastStyle) return lastNumber;
    lastStyle = key;
    lastNumber = styles.Number(key);
    return lastNumber;
  }
  // The same without numbering a new style: none for a style never met.
  std::optional<std::uint32_t> KnownNumber(const StyleKey &key) const {
    if (lastNumber != UINT32_MAX && key == lastStyle) return lastNumber;
    return styles.Find(key);
  }
};

FontTable::Opener::Opener(FontTable &table, std::int32_t maxHandle)
    : table_(table), maxHandle_(maxHandle), tables_(std::make_unique<Tables>()) {
  for (std::int32_t h = 0; h < table.Count(); ++h) {
    const CLogFont &f = *table.fonts_[std::size_t(h)];
    if (!f.open) {
      tables_->closed.push(h);
      continue;
    }
    const std::uint32_t style = tables_->StyleNumber(
        StyleKey{FaceBytesOf(f.GetFaceName()), f.IsItalic(), f.IsUnderline(), f.IsStrikeOut()});
    tables_->open.Get(style, f.size).Note(h, f.IsBold());
  }
}

FontTable::Opener::~Opener() = default;

std::int32_t FontTable::Opener::Open(const ViewTransform &view, std::string_view text) {
  if (text.empty()) return 0;
  const std::optional<Request> parsed = ParseFontText(text);
  return parsed ? Open(view, *parsed) : kOpenFailed;
}

std::int32_t FontTable::Opener::Open(const ViewTransform &view, const Request &request) {
  if (!std::isfinite(request.size) || !(request.size > 0)) return kOpenFailed;
  const StyleKey key{FaceBytesOf(request.face), request.italic, request.underline,
                     request.strikeOut};
  // A full table only finds: the styles of a file that names a face for
  // each of its texts are not kept once none of them can be opened.
  const bool canAdd = CanAddFont();
  const std::optional<std::uint32_t> numbered =
      canAdd ? tables_->StyleNumber(key) : tables_->KnownNumber(key);
  if (!numbered) return kOpenFailed;
  const std::uint32_t style = *numbered;
  if (const FirstOpen *first = tables_->open.Find(style, request.size)) {
    const std::int32_t found = request.bold ? first->bold : first->any;
    if (found >= 0) return found;
  }
  if (!canAdd) return kOpenFailed;
  // The first closed slot, else a new one (as PlaceFont places a font).
  const std::int32_t handle = tables_->closed.empty() ? table_.Count() : tables_->closed.top();
  auto font = std::make_unique<CLogFont>();
  font->logfont.faceName = key.face;
  font->size = request.size;
  font->logfont.height = -view.WorldHeightToPixels(request.size);
  font->logfont.charSet = platform::gdi::DEFAULT_CHARSET;
  font->SetItalic(request.italic);
  font->SetBold(request.bold);
  font->SetUnderline(request.underline);
  font->SetStrikeOut(request.strikeOut);
  font->open = 1;
  const platform::gdi::LogFont &lf = font->logfont;
  if (tables_->metrics.size() <= style) tables_->metrics.resize(std::size_t(style) + 1);
  Tables::Metrics &metrics = tables_->metrics[style];
  const bool bold = font->IsBold();
  if (!metrics.read[bold]) {
    metrics.of[bold] = platform::gdi::QueryFaceMetrics(lf);
    metrics.read[bold] = true;
  }
  font->SetFaceMetrics(metrics.of[bold], view);
  tables_->open.Get(style, request.size).Note(handle, font->IsBold());
  if (tables_->closed.empty()) {
    table_.Append(std::move(font));
  } else {
    tables_->closed.pop();
    table_.fonts_[std::size_t(handle)] = std::move(font);
    ++table_.revision_;
  }
  return handle;
}

bool FontTable::Opener::CanAddFont() const {
  // The handle a new font takes: the first closed slot, else a new one.
  // Only this opener changes the table, so the answer changes only as it
  // opens fonts.
  return (tables_->closed.empty() ? table_.Count() : tables_->closed.top()) <= maxHandle_;
}

bool FontTable::Opener::Knows(const Request &request) const {
  return tables_
      ->KnownNumber(
          StyleKey{FaceBytesOf(request.face), request.italic, request.underline, request.strikeOut})
      .has_value();
}

std::int32_t FontTable::OpenResized(const ViewTransform &view, std::int32_t handle, double size,
                                    double averageCharWidth) {
  const CLogFont *source = GetFont(handle);
  if (source == nullptr || !std::isfinite(size) || !(size > 0)) return -1;
  CLogFont wanted = *source;
  wanted.size = size;
  const std::int32_t found = Find(wanted);
  if (found >= 0) return found;
  auto font = std::make_unique<CLogFont>(*source);
  font->open = 1;
  font->size = size;
  font->logfont.height = -view.WorldHeightToPixels(size);
  font->averageCharWidth = averageCharWidth;
  return PlaceFont(std::move(font));
}

std::int32_t FontTable::SetCurrent(std::int32_t handle) {
  const CLogFont *font = GetFont(handle);
  current_ = font != nullptr && font->open ? handle : -1;
  return current_;
}

bool FontTable::CloseFont(std::int32_t handle) {
  CLogFont *font = handle > 0 ? GetFont(handle) : nullptr;
  if (font == nullptr || !font->open) return false;
  font->open = 0;
  ++revision_;
  if (current_ == handle) SetCurrent(0);
  return true;
}

void FontTable::AddDefaultFont(const ViewTransform &view) {
  if (!fonts_.empty()) return;
  auto font = std::make_unique<CLogFont>();
  font->logfont.height = -view.WorldHeightToPixels(12);
  SetDesignMetrics(*font, platform::gdi::QueryFaceMetrics(font->logfont));
  fonts_.push_back(std::move(font));
  ++revision_;
  current_ = 0;
}

platform::gdi::Font FontTable::Realize(const platform::gdi::LogFont &logFont) {
  if (const auto it = realized_.find(logFont); it != realized_.end()) return it->second;
  // One goes to make room, not all: the fonts a picture draws with are
  // realised again only when there are more of them than are held.
  if (realized_.size() >= kRealizedHeld) realized_.erase(realized_.begin());
  const platform::gdi::Font font = platform::gdi::Font::Create(logFont);
  realized_.emplace(logFont, font);
  return font;
}

void FontTable::DeleteAll() {
  while (!fonts_.empty())
    fonts_.pop_back();
  current_ = -1;
  ++revision_;
}

std::int32_t FontTable::Append(std::unique_ptr<CLogFont> font) {
  fonts_.push_back(std::move(font));
  ++revision_;
  return Count() - 1;
}

} // namespace plotra

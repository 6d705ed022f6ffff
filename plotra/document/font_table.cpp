#include "plotra/document/font_table.h"

#include "platform/text/number_format.h"
#include "plotra/document/view_transform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <queue>
#include <type_traits>
#include <unordered_map>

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

struct FontText {
  std::string face;
  double size = 0;
  bool bold = false, italic = false, underline = false, strikeOut = false;
};

// "face,size,styles"; none when a field is missing or the size is not a
// positive number.
std::optional<FontText> ParseFontText(std::string_view text) {
  const std::size_t c1 = text.find(',');
  if (c1 == std::string_view::npos) return std::nullopt;
  const std::size_t c2 = text.find(',', c1 + 1);
  if (c2 == std::string_view::npos) return std::nullopt;
  FontText out;
  platform::gdi::LogFont cut;
  cut.SetFaceName(text.substr(0, c1)); // the face name holds 31 bytes
  out.face = std::string(cut.FaceName());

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
      return h;
    }
  }
  return Append(std::move(font));
}

std::int32_t FontTable::OpenFont(const ViewTransform &view, std::string_view text) {
  return Opener(*this).Open(view, text);
}

namespace {

// What OpenFont matches an open font by (bold apart: a request without
// bold takes a bold font too).
struct OpenKey {
  std::string face;
  bool italic = false, underline = false, strikeOut = false;
  double size = 0;
  bool operator==(const OpenKey &) const = default;
};

struct OpenKeyHash {
  std::size_t operator()(const OpenKey &k) const {
    return std::hash<std::string>()(k.face) ^ std::hash<double>()(k.size) * 31 ^
           std::size_t(k.italic) << 1 ^ std::size_t(k.underline) << 2 ^
           std::size_t(k.strikeOut) << 3;
  }
};

// The first open font of a key, and the first bold one.
struct FirstOpen {
  std::int32_t any = -1, bold = -1;
  void Note(std::int32_t handle, bool isBold) {
    if (any < 0 || handle < any) any = handle;
    if (isBold && (bold < 0 || handle < bold)) bold = handle;
  }
};

} // namespace

// What a face's metrics depend on: everything QueryFaceMetrics reads but
// the size.
struct FaceKey {
  std::string face;
  std::int32_t weight = 0;
  bool italic = false, underline = false, strikeOut = false;
  bool operator==(const FaceKey &) const = default;
};

struct FaceKeyHash {
  std::size_t operator()(const FaceKey &k) const {
    return std::hash<std::string>()(k.face) ^ std::size_t(k.weight) << 4 ^
           std::size_t(k.italic) << 1 ^ std::size_t(k.underline) << 2 ^
           std::size_t(k.strikeOut) << 3;
  }
};

struct FontTable::Opener::Tables {
  std::unordered_map<OpenKey, FirstOpen, OpenKeyHash> open;
  std::priority_queue<std::int32_t, std::vector<std::int32_t>, std::greater<>> closed;
  std::unordered_map<FaceKey, std::optional<platform::gdi::FaceMetrics>, FaceKeyHash> metrics;
};

FontTable::Opener::Opener(FontTable &table, std::int32_t maxHandle)
    : table_(table), maxHandle_(maxHandle), tables_(std::make_unique<Tables>()) {
  for (std::int32_t h = 0; h < table.Count(); ++h) {
    const CLogFont &f = *table.fonts_[std::size_t(h)];
    if (!f.open) {
      tables_->closed.push(h);
      continue;
    }
    tables_
        ->open[OpenKey{std::string(f.GetFaceName()), f.IsItalic(), f.IsUnderline(), f.IsStrikeOut(),
                       f.size}]
        .Note(h, f.IsBold());
  }
}

FontTable::Opener::~Opener() = default;

std::int32_t FontTable::Opener::Open(const ViewTransform &view, std::string_view text) {
  if (text.empty()) return 0;
  const std::optional<FontText> parsed = ParseFontText(text);
  if (!parsed) return kOpenFailed;
  FirstOpen &first = tables_->open[OpenKey{parsed->face, parsed->italic, parsed->underline,
                                           parsed->strikeOut, parsed->size}];
  const std::int32_t found = parsed->bold ? first.bold : first.any;
  if (found >= 0) return found;
  // The first closed slot, else a new one (as PlaceFont places a font).
  const std::int32_t handle = tables_->closed.empty() ? table_.Count() : tables_->closed.top();
  if (handle > maxHandle_) return kOpenFailed;
  auto font = std::make_unique<CLogFont>();
  font->SetFaceName(parsed->face);
  font->size = parsed->size;
  font->logfont.height = -view.WorldHeightToPixels(parsed->size);
  font->logfont.charSet = platform::gdi::DEFAULT_CHARSET;
  font->SetItalic(parsed->italic);
  font->SetBold(parsed->bold);
  font->SetUnderline(parsed->underline);
  font->SetStrikeOut(parsed->strikeOut);
  font->open = 1;
  const platform::gdi::LogFont &lf = font->logfont;
  const auto [metrics, unread] = tables_->metrics.try_emplace(
      FaceKey{parsed->face, lf.weight, lf.italic != 0, lf.underline != 0, lf.strikeOut != 0});
  if (unread) metrics->second = platform::gdi::QueryFaceMetrics(lf);
  font->SetFaceMetrics(metrics->second, view);
  first.Note(handle, font->IsBold());
  if (tables_->closed.empty()) {
    table_.Append(std::move(font));
  } else {
    tables_->closed.pop();
    table_.fonts_[std::size_t(handle)] = std::move(font);
  }
  return handle;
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
  font->font = platform::gdi::Font(); // realised again at the new size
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
  font->font = platform::gdi::Font();
  if (current_ == handle) SetCurrent(0);
  return true;
}

void FontTable::AddDefaultFont(const ViewTransform &view) {
  if (!fonts_.empty()) return;
  auto font = std::make_unique<CLogFont>();
  font->logfont.height = -view.WorldHeightToPixels(12);
  SetDesignMetrics(*font, platform::gdi::QueryFaceMetrics(font->logfont));
  fonts_.push_back(std::move(font));
  current_ = 0;
}

platform::gdi::Font FontTable::Realize(const platform::gdi::LogFont &logFont) {
  static_assert(std::has_unique_object_representations_v<platform::gdi::LogFont>,
                "equal logical fonts have equal bytes");
  std::string key(sizeof logFont, '\0');
  std::memcpy(key.data(), &logFont, sizeof logFont);
  if (const auto it = realized_.find(key); it != realized_.end()) return it->second;
  if (realized_.size() >= kRealizedHeld) realized_.clear();
  const platform::gdi::Font font = platform::gdi::Font::Create(logFont);
  realized_.emplace(std::move(key), font);
  return font;
}

void FontTable::DeleteAll() {
  while (!fonts_.empty())
    fonts_.pop_back();
  current_ = -1;
}

std::int32_t FontTable::Append(std::unique_ptr<CLogFont> font) {
  fonts_.push_back(std::move(font));
  return Count() - 1;
}

} // namespace plotra

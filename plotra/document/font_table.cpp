#include "plotra/document/font_table.h"

#include "platform/text/number_format.h"
#include "plotra/document/view_transform.h"

#include <cmath>
#include <cstdlib>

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

void ReadFaceMetrics(CLogFont &font) {
  const std::optional<platform::gdi::FaceMetrics> metrics =
      platform::gdi::QueryFaceMetrics(font.logfont);
  font.averageWidth = metrics ? metrics->avgWidth : 0;
  font.cellHeight = metrics ? metrics->cellHeight : 0;
}

struct FontSpec {
  std::string face;
  double size = 0;
  bool bold = false, italic = false, underline = false, strikeOut = false;
};

// "face,size,styles"; none when a field is missing or the size is not a
// positive number.
std::optional<FontSpec> ParseSpec(std::string_view spec) {
  const std::size_t c1 = spec.find(',');
  if (c1 == std::string_view::npos) return std::nullopt;
  const std::size_t c2 = spec.find(',', c1 + 1);
  if (c2 == std::string_view::npos) return std::nullopt;
  FontSpec out;
  platform::gdi::LogFont cut;
  cut.SetFaceName(spec.substr(0, c1)); // the face name holds 31 bytes
  out.face = std::string(cut.FaceName());

  std::string_view sizeText = spec.substr(c1 + 1, c2 - c1 - 1);
  while (!sizeText.empty() && (sizeText.front() == ' ' || sizeText.front() == '\t'))
    sizeText.remove_prefix(1);
  std::size_t used = 0;
  const std::optional<long double> size = platform::text::readNumberPrefix(sizeText, used);
  if (!size || !std::isfinite(double(*size)) || !(*size > 0)) return std::nullopt;
  out.size = double(*size);

  const std::string_view styles = spec.substr(c2 + 1);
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
  ReadFaceMetrics(*this);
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

std::int32_t FontTable::PlaceFont(std::unique_ptr<CLogFont> font) {
  for (std::int32_t h = 0; h < Count(); ++h) {
    if (!fonts_[std::size_t(h)]->open) {
      fonts_[std::size_t(h)] = std::move(font);
      return h;
    }
  }
  return Append(std::move(font));
}

std::int32_t FontTable::OpenFont(const ViewTransform &view, std::string_view spec) {
  if (spec.empty()) return 0;
  const std::optional<FontSpec> parsed = ParseSpec(spec);
  if (!parsed) return kOpenFailed;
  for (std::int32_t h = 0; h < Count(); ++h) {
    const CLogFont &f = *fonts_[std::size_t(h)];
    if (f.open && f.GetFaceName() == parsed->face && f.IsItalic() == parsed->italic &&
        f.IsUnderline() == parsed->underline && f.IsStrikeOut() == parsed->strikeOut &&
        f.size == parsed->size && (!parsed->bold || f.IsBold()))
      return h;
  }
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
  font->UpdateFaceMetrics(view);
  return PlaceFont(std::move(font));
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
  ReadFaceMetrics(*font);
  fonts_.push_back(std::move(font));
  current_ = 0;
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

/*
 * Forwards drawing and measuring calls to an inner device context while tallying the text that
 * passes through. Pens, fonts, colours and the clip are selected on this object, so the inner
 * context knows nothing of them until Sync copies them over just before a call. The counters add
 * up over the object's life; a caller wanting the cost of one step sets them to zero first.
 */
#pragma once
// A device context that counts what it is handed to lay, the cost of text
// to the shaper, and passes everything on to another context: the bytes
// of text measured and drawn, and the longest text handed over at once.

#include "platform/gdi/device_context.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

namespace plotra::testing {

class CountingContext final : public platform::gdi::DeviceContext {
public:
  // The caller keeps ownership here, so the inner context must outlive this object.
  explicit CountingContext(platform::gdi::DeviceContext &inner) : inner_(inner) {}
  // Owning the context it passes on to (a view's measure context).
  explicit CountingContext(std::unique_ptr<platform::gdi::DeviceContext> inner)
      : owned_(std::move(inner)), inner_(*owned_) {}

  // Mutable because GetTextExtent is const yet has to count.
  mutable std::size_t measuredBytes = 0;
  mutable std::size_t drawnBytes = 0;
  mutable std::size_t longest = 0;

  bool Polyline(std::span<const platform::gdi::Point> p) override { return Sync().Polyline(p); }
  bool Polygon(std::span<const platform::gdi::Point> p) override { return Sync().Polygon(p); }
  bool Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override {
    return Sync().Rectangle(l, t, r, b);
  }
  bool Ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override {
    return Sync().Ellipse(l, t, r, b);
  }
  bool RoundRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t w,
                 std::int32_t h) override {
    return Sync().RoundRect(l, t, r, b, w, h);
  }
  bool Arc(const platform::gdi::Rect &box, platform::gdi::Point s,
           platform::gdi::Point e) override {
    return Sync().Arc(box, s, e);
  }
  bool Pie(const platform::gdi::Rect &box, platform::gdi::Point s,
           platform::gdi::Point e) override {
    return Sync().Pie(box, s, e);
  }
  bool Chord(const platform::gdi::Rect &box, platform::gdi::Point s,
             platform::gdi::Point e) override {
    return Sync().Chord(box, s, e);
  }
  bool FillRect(const platform::gdi::Rect &box, const platform::gdi::LogBrush &b) override {
    return Sync().FillRect(box, b);
  }
  bool SetPixel(std::int32_t x, std::int32_t y, platform::gdi::ColorRef c) override {
    return Sync().SetPixel(x, y, c);
  }
  bool TextOut(std::int32_t x, std::int32_t y, std::string_view text) override {
    // Counted before forwarding, so a draw that returns false still counts. Measuring 5 bytes and
    // then drawing them leaves 5 in both totals and 5, not 10, in longest.
    drawnBytes += text.size();
    longest = std::max(longest, text.size());
    return Sync().TextOut(x, y, text);
  }
  // A query that leaves all three counters alone, although it is given text.
  bool RepeatsText(std::int32_t x, std::int32_t y, std::string_view text) const override {
    return Sync().RepeatsText(x, y, text);
  }
  platform::gdi::Size GetTextExtent(std::string_view text) const override {
    measuredBytes += text.size();
    longest = std::max(longest, text.size());
    return Sync().GetTextExtent(text);
  }
  std::optional<platform::gdi::AbcWidths> GetCharAbcWidths(char32_t ch) const override {
    return Sync().GetCharAbcWidths(ch);
  }
  platform::gdi::TextMetrics GetTextMetrics() const override { return Sync().GetTextMetrics(); }
  // These two queries go straight to the inner context and leave its selection as it was.
  platform::gdi::DeviceCaps GetDeviceCaps() const override { return inner_.GetDeviceCaps(); }
  std::optional<platform::gdi::Rect> DeviceArea() const override { return inner_.DeviceArea(); }

protected:
  bool DrawSegment(platform::gdi::Point from, platform::gdi::Point to) override {
    // Sync must come first so that the line gets this object's pen and clip; LineTo can then use
    // inner_ directly, as nothing is selected in between.
    Sync().MoveTo(from.x, from.y);
    return inner_.LineTo(to.x, to.y);
  }

private:
  // The context passed on to, with what is selected here.
  platform::gdi::DeviceContext &Sync() const {
    inner_.SelectPen(GetPen());
    inner_.SelectBrush(GetBrush());
    // The font is selected only when it differs, so a run of calls in one font selects it once.
    if (!(inner_.GetFont() == GetFont())) inner_.SelectFont(GetFont());
    inner_.SetBkMode(GetBkMode());
    inner_.SetBkColor(GetBkColor());
    inner_.SetTextColor(GetTextColor());
    inner_.SetClipRect(GetClipRect());
    return inner_;
  }

  // Must stay declared before inner_: members initialise in declaration order, and the owning
  // constructor binds inner_ to *owned_, which must not be null.
  std::unique_ptr<platform::gdi::DeviceContext> owned_;
  platform::gdi::DeviceContext &inner_;
};

} // namespace plotra::testing

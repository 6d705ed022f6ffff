#pragma once
// Painting a large image on several cores.
//
// The painting runs once, on the calling thread, into a recording device
// context: every primitive is kept with the pen, brush, font, modes,
// colours and clip it was drawn with, and whatever the drawing writes back
// while it draws (cached values, the caret, the scale flag) is written once,
// exactly as in a paint on one thread. The record is then played into
// horizontal bands of the image side by side, each band clipped to its own
// rows and skipping the primitives that cannot reach them. A record that
// grows past its bounds (commands, points, text, the bytes of the pixels its
// bitmaps keep alive) is played at once and begun again, so that a paint's
// memory does not grow with what it draws. The painter device context gives
// every pixel independently of the clip rectangle, so the bands together
// hold exactly the pixels of a paint on one thread.

#include "platform/gdi/device_context.h"

#include <cstdint>
#include <functional>

class QImage;

namespace plotra {

// How many bands a paint of width x height pixels is worth on this machine:
// 1 (paint on the calling thread) for small images or a single core.
unsigned PaintBandsFor(std::int32_t width, std::int32_t height);

// Runs `paint` on a recording context over `image` (a 32-bit RGB image)
// and plays the record into `bands` bands of it side by side (see
// plotra/thread_team/side_by_side.h).
// `paint` sees the context as it would see one on the image: its queries
// (text measures, device size) are answered by the image's own context.
// With 1 band, or an image of another format, `paint` draws on the image
// directly. An exception of `paint` or of a band reaches the caller once
// every band begun has ended.
void PaintInBands(QImage &image, unsigned bands,
                  const std::function<void(platform::gdi::DeviceContext &)> &paint);

} // namespace plotra

#pragma once
// The drawing's own settings that the host reads and writes and the drawing
// file stores: snapping and marker display, selection and copy modes, the
// connection-point display, the handle colours and the numbering mode.

#include "platform/gdi/types.h"
#include "plotra/document/geometry.h"
#include "plotra/document/packed_style.h"

#include <cstdint>

namespace plotra {

struct DocumentSettings {
  std::uint8_t viewShowTracker = 1;
  std::int16_t viewSnapToShape = 1;
  std::int16_t viewSnapToGrid = 1;
  std::int16_t viewSnapMode = 0;
  std::int32_t snapMarkerShown = 0;
  CadPoint snapMarkerPoint;
  std::uint8_t viewSnapMarkerOn = 1;
  PackedStyle snapMarkerStyle;
  PackedStyle maleStickyMarkerStyle;
  PackedStyle femaleStickyMarkerStyle;
  std::int16_t viewSelectMode = 0;
  std::int16_t viewCopyMode = 0;
  std::int16_t viewShapeMoveMode = 0;
  std::int16_t viewMouseBounds = 0;
  double zoomRealtimePercentage = 0.02;
  std::int16_t flowAperture = 7;
  std::uint8_t flowShowMaleStickyPoints = 1;
  std::uint8_t flowShowFemaleStickyPoints = 1;
  std::int16_t flowMaleStickyMarkerSize = 4;
  std::int16_t flowFemaleStickyMarkerSize = 4;
  platform::gdi::ColorRef handlePrimaryBorderColor = 0;
  platform::gdi::ColorRef handlePrimaryFillColor = 0;
  std::int16_t handlePrimaryFillMode = 2; // 2 filled, 1 hollow
  platform::gdi::ColorRef handleSecondaryBorderColor = 0;
  platform::gdi::ColorRef handleSecondaryFillColor = 0xFFFFFF;
  std::int16_t handleSecondaryFillMode = 2;
  std::uint8_t oldTextFormat = 0;      // set while a "3C01" file is read
  std::int16_t shapeNumberingMode = 0; // 0 running counter, else lowest free number

  // Setters with the checks the host interface relies on. Out-of-range
  // values store 0; the two that report it answer false.
  void SetViewSelectMode(int mode) { viewSelectMode = std::int16_t(mode == 1 ? 1 : 0); }
  void SetViewCopyMode(int mode) { viewCopyMode = std::int16_t(mode == 1 ? 1 : 0); }
  bool SetViewShapeMoveMode(int mode) {
    const bool ok = mode >= 0 && mode <= 2;
    viewShapeMoveMode = std::int16_t(ok ? mode : 0);
    return ok;
  }
  bool SetViewMouseBounds(int mode) {
    const bool ok = mode == 0 || mode == 1;
    viewMouseBounds = std::int16_t(ok ? mode : 0);
    return ok;
  }
};

} // namespace plotra

// The sky plot (elevation rings and azimuth spokes), the satellites in view
// placed on it, and a compass rose turned by the current heading, drawn on a
// host's painter. The plot of radius R fills the square (0,0)-(2R,2R), north
// up and east right.
#pragma once

#include "gnss/gps_receiver.h"

#include <QColor>

class QPainter;

namespace gnss {

void DrawSky(QPainter &Canvas, int Radius, const QColor &BrushColor, const QColor &PenColor);
void DrawSatellites(TVoskCustomGPSReceiver &receiver, QPainter &Canvas, int Radius,
                    const QColor &BrushColor, const QColor &PenColor);
// Drawing errors are swallowed.
void DrawCompass(TVoskCustomGPSReceiver &receiver, QPainter &canvas, int radius,
                 const QColor &brushColor, const QColor &penColor);

// Where a satellite of the given elevation and azimuth (degrees) stands on a
// plot of the radius; elevations outside 0..90 count as the nearest end.
struct SkyPoint {
  int x, y;
};
SkyPoint SatellitePosition(int radius, long double elevation, long double azimuth);
// Fill colour by signal-to-noise ratio and outline colour by constellation.
QColor SignalColor(int signalToNoiseRatio);
QColor ConstellationColor(TSatelliteType type);

} // namespace gnss

// The global instances of Sovrana's windows, created by the program entry in
// its order and living until the program ends. The main window reaches the
// others through these (null until the program has created them, and in
// tests that make only some).
#pragma once

class QWidget;

namespace sovrana {

class TFNav;
class TFShape;
class TfFall;
class TFGPS;
class TfRealtime;
class TFMsg;
class TOffsets;
class TformAbout;
class TNavset;
class TfSVP;
class TfTheme;
class TfRunline1;
class TfLatency;
class TfCanvas;

struct SovranaWindows {
  TFNav *FNav = nullptr;
  TFShape *FShape = nullptr;
  TfFall *fFall = nullptr;
  TFGPS *FGPS = nullptr;
  TfRealtime *fRealtime = nullptr;
  TFMsg *FMsg = nullptr;
  TOffsets *Offsets = nullptr;
  TformAbout *formAbout = nullptr;
  TNavset *Navset = nullptr;
  TfSVP *fSVP = nullptr;
  TfTheme *fTheme = nullptr;
  TfRunline1 *fRunline1 = nullptr;
  TfLatency *fLatency = nullptr;
  TfCanvas *fCanvas = nullptr;
};

} // namespace sovrana

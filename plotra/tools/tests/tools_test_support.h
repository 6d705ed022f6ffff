#pragma once
// A drawing view of 200 x 150 pixels showing world units one per pixel (y
// up), attached to a recording window and sink and to a tool set of its
// own, with mouse gestures given in world coordinates, and a short text
// for a shape's type and defining points.

#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/tools/mouse_tools.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/tests/view_test_support.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace plotra::testing {

struct ToolView {
  std::unique_ptr<CCadView> owned = std::make_unique<CCadView>();
  CCadView &view = *owned;
  RecordingWindow window;
  RecordingSink sink;
  MouseTools tools;

  explicit ToolView(int w = 200, int h = 150) {
    ShowWorld(view, w, h);
    view.window = &window;
    view.control = &sink;
    view.tools = &tools;
    view.scaleReady = 1;
    view.drawing.settings.viewSnapToShape = 0;
    view.drawing.settings.viewSnapToGrid = 0;
  }

  DevicePoint At(double x, double y) const { return view.transform.WorldToDevice({x, y}); }
  void Down(double x, double y, int flags = 0) { view.OnLButtonDown(flags | kMkLButton, At(x, y)); }
  void Up(double x, double y, int flags = 0) { view.OnLButtonUp(flags, At(x, y)); }
  void Move(double x, double y, int flags = 0) { view.OnMouseMove(flags, At(x, y)); }
  void Drag(double x, double y, int flags = 0) { Move(x, y, flags | kMkLButton); }
  void Click(double x, double y, int flags = 0) {
    Down(x, y, flags);
    if (owned) Up(x, y, flags);
  }
  void DoubleClick(double x, double y, int flags = 0) {
    Click(x, y, flags);
    if (owned) view.OnLButtonDblClk(flags | kMkLButton, At(x, y));
    if (owned) Up(x, y, flags);
  }
  // Press, drag in steps to the end point, release.
  void DragFromTo(double x0, double y0, double x1, double y1, int flags = 0) {
    Down(x0, y0, flags);
    for (int i = 1; i <= 4; ++i)
      Drag(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, flags);
    Up(x1, y1, flags);
  }

  // Runs a gesture script: "c x y" click, "m x y" move, "M x y" move with
  // the button held, "h x y" press, "k x y" press with Control, "u x y"
  // release, "d x y" double-click, "r x y" right click, "D" the Delete key,
  // steps separated by ';'. It stops when a handler destroyed the view.
  void Play(const std::string &script) {
    std::istringstream in(script);
    std::string step;
    while (owned && std::getline(in, step, ';')) {
      std::istringstream s(step);
      char kind = 0;
      double x = 0, y = 0;
      s >> kind >> x >> y;
      if (kind == 'c') Click(x, y);
      if (kind == 'm') Move(x, y);
      if (kind == 'M') Drag(x, y);
      if (kind == 'h') Down(x, y);
      if (kind == 'u') Up(x, y);
      if (kind == 'd') DoubleClick(x, y);
      if (kind == 'k') Down(x, y, kMkControl);
      if (kind == 'r') {
        view.OnRButtonDown(kMkRButton, At(x, y));
        if (owned) view.OnRButtonUp(0, At(x, y));
      }
      if (kind == 'D') view.OnKeyDown(kVkDelete);
    }
  }

  // A rectangle added and indexed as the host would have it.
  CRectShape *AddRect(double x0, double y0, double x1, double y1, bool filled = false) {
    auto *r = new CRectShape(CadPoint{x0, y0});
    r->p1 = CadPoint{x1, y1};
    r->SetType(kTypeRectangle, filled);
    view.drawing.AddShape(r, -1, -1, false);
    view.drawing.IndexShape(r, view);
    return r;
  }
  // The events of interest, without the mouse events that come with every
  // gesture.
  std::vector<std::string> ShapeEvents() const {
    std::vector<std::string> out;
    for (const std::string &e : sink.events) {
      const std::string name = e.substr(0, e.find(' '));
      if (name.rfind("WorldMouse", 0) != 0 && name != "Click" && name != "DblClick" &&
          name != "DrawRadius")
        out.push_back(e);
    }
    return out;
  }
};

inline std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
  return b;
}
inline std::string Pt(const CadPoint &p) {
  return "(" + Num(p.x) + "," + Num(p.y) + ")";
}

// "type: points" with the defining points each class has.
inline std::string Describe(const CObjShape &s) {
  std::string out = std::to_string(s.GetType()) + ":";
  if (const auto *p = dynamic_cast<const CPolyShape *>(&s)) {
    for (const CadPoint &v : p->Vertices())
      out += " " + Pt(v);
  } else if (const auto *a = dynamic_cast<const CArcShape *>(&s)) {
    out += " c" + Pt(a->centre) + " r" + Pt(a->radii) + " a(" + Num(a->start * DegreesPerRadian) +
           "," + Num(a->end * DegreesPerRadian) + ")";
  } else if (const auto *e = dynamic_cast<const CEllipseShape *>(&s)) {
    out += " c" + Pt(e->centre) + " r" + Pt(e->radii);
  } else if (const auto *t = dynamic_cast<const CTextShape *>(&s)) {
    out += " " + Pt(t->anchor) + " \"" + std::string(t->text) + "\"";
  } else if (const auto *pt = dynamic_cast<const CPointShape *>(&s)) {
    out += " " + Pt(pt->point);
  } else if (const auto *g = dynamic_cast<const CGroupShape *>(&s)) {
    out += " members " + std::to_string(g->GetMemberCount());
  } else if (const auto *r = dynamic_cast<const CRectShape *>(&s)) {
    out += " " + Pt(r->p0) + " " + Pt(r->p1);
    if (s.GetType() == kTypeRoundRectangle) out += " " + Pt(r->p2);
  }
  return out;
}

} // namespace plotra::testing

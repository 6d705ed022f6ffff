/*
 * Draws the icons of the main window's image buttons in code, so no picture has to be loaded. A
 * table pairs each button with a small drawing function; a loop runs each function on a fresh 24 x
 * 24 pixmap through one shared helper and hands the result to the button. The button style is set
 * in that loop and then set again for the zoom buttons, so the order of the two loops matters.
 */
#include "sovrana/main/tool_pictures.h"

#include "sovrana/main/main_window.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include <functional>

namespace sovrana {
namespace {

// A 24 x 24 picture drawn in black with a 2-pixel pen.
QIcon Picture(const std::function<void(QPainter &)> &draw) {
  QPixmap pixmap(24, 24);
  // A new pixmap's contents are undefined until filled; transparent lets the button's own
  // background show around the strokes.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Each picture gets its own painter, so a pen, brush or font changed by one drawing does not
  // reach the next. With no brush set, shapes come out as outlines.
  p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  draw(p);
  return QIcon(pixmap);
}

void Magnifier(QPainter &p) {
  // The lens has its centre at (9, 9) and radius 6, so its rim crosses the diagonal near (13.2,
  // 13.2), where the handle starts.
  p.drawEllipse(3, 3, 12, 12);
  p.drawLine(13, 13, 20, 20);
}

} // namespace

// Every button in the table is dereferenced, so all must exist before the call. Calling again just
// replaces icons and styles.
void SetToolPictures(TFNav &nav) {
  const std::pair<QToolButton *, std::function<void(QPainter &)>> pictures[] = {
      {nav.ToolButton16, [](QPainter &p) { p.drawRect(3, 6, 18, 12); }},
      {nav.ToolButton9, [](QPainter &p) { p.drawLine(4, 20, 20, 4); }},
      {nav.ToolButton19, [](QPainter &p) { p.drawEllipse(2, 6, 20, 12); }},
      {nav.ToolButton14,
       [](QPainter &p) {
         const QPoint line[] = {{2, 19}, {8, 6}, {15, 16}, {21, 4}};
         p.drawPolyline(line, 4);
       }},
      {nav.ToolButton15,
       [](QPainter &p) {
         const QPoint shape[] = {{3, 19}, {6, 5}, {19, 7}, {21, 19}};
         p.drawPolygon(shape, 4);
       }},
      {nav.ToolButton17,
       [](QPainter &p) {
         QPainterPath path(QPointF(2, 18));
         // The control points at y -2 and 26 lie outside the picture, but the curve they bend
         // stays inside it.
         path.cubicTo(8, -2, 14, 26, 21, 5);
         p.drawPath(path);
       }},
      {nav.ToolButton20, [](QPainter &p) { p.drawArc(3, 6, 18, 24, 0, 180 * 16); }},
      {nav.ToolButton22,
       [](QPainter &p) {
         QFont font = p.font();
         // A size in pixels keeps the letter fitting the 24-pixel square whatever the screen's
         // resolution.
         font.setPixelSize(18);
         font.setBold(true);
         p.setFont(font);
         p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
       }},
      {nav.ToolButton24,
       [](QPainter &p) {
         p.drawRect(2, 4, 20, 16);
         const QPoint hills[] = {{3, 19}, {9, 11}, {13, 15}, {16, 12}, {21, 19}};
         p.drawPolyline(hills, 5);
         p.drawEllipse(QPoint(16, 8), 1, 1);
       }},
      {nav.ToolButton10,
       [](QPainter &p) {
         p.drawLine(12, 4, 12, 20);
         p.drawLine(4, 12, 20, 12);
         p.setBrush(Qt::black);
         p.drawEllipse(QPoint(12, 12), 2, 2);
       }},
      {nav.ToolButton18, [](QPainter &p) { p.drawEllipse(3, 3, 18, 18); }},
      {nav.ToolButton26,
       [](QPainter &p) {
         const QPoint arrow[] = {{6, 3}, {6, 19}, {10, 15}, {13, 21}, {16, 20}, {13, 14}, {18, 14}};
         p.drawPolygon(arrow, 7);
       }},
      {nav.Zoomextents,
       [](QPainter &p) {
         const QPoint corners[][3] = {{{2, 8}, {2, 2}, {8, 2}},
                                      {{16, 2}, {22, 2}, {22, 8}},
                                      {{22, 16}, {22, 22}, {16, 22}},
                                      {{8, 22}, {2, 22}, {2, 16}}};
         for (const auto &corner : corners)
           p.drawPolyline(corner, 3);
         p.drawRect(8, 8, 8, 8);
       }},
      {nav.Zoomwindow,
       [](QPainter &p) {
         Magnifier(p);
         // Changed only after the lens is drawn, which keeps the thick solid pen.
         p.setPen(QPen(Qt::black, 1, Qt::DashLine));
         p.drawRect(1, 1, 22, 22);
       }},
      {nav.Zoomdynamic,
       [](QPainter &p) {
         Magnifier(p);
         p.drawLine(9, 6, 9, 12);
         p.drawLine(6, 9, 9, 6);
         p.drawLine(12, 9, 9, 6);
       }},
      {nav.Zoompan,
       [](QPainter &p) {
         p.drawLine(12, 2, 12, 22);
         p.drawLine(2, 12, 22, 12);
         const QPoint heads[][3] = {{{9, 5}, {12, 2}, {15, 5}},
                                    {{9, 19}, {12, 22}, {15, 19}},
                                    {{5, 9}, {2, 12}, {5, 15}},
                                    {{19, 9}, {22, 12}, {19, 15}}};
         for (const auto &head : heads)
           p.drawPolyline(head, 3);
       }},
  };
  for (const auto &[button, draw] : pictures) {
    button->setIcon(Picture(draw));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  // The zoom modes have a Turkish caption, shown beside the picture.
  for (QToolButton *button : {nav.Zoomextents, nav.Zoomwindow, nav.Zoomdynamic, nav.Zoompan})
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

} // namespace sovrana

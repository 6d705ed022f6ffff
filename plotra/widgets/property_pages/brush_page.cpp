// "Colors": the brush and pen of a layer or of a shape, with a sample.
#include "plotra/widgets/property_pages/property_pages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace plotra {
namespace {

// Brush style codes 0..7 and pen style codes 0..4, by combo item index.
struct BrushStyleItem {
  const char *caption;
  Qt::BrushStyle qt;
};
// The position is the stored style code: code 3 shows as Thatched and draws with DiagCrossPattern.
// Reordering the entries would change what existing drawings' codes mean on this page.
constexpr std::array<BrushStyleItem, 8> kBrushStyles{{
    {"Transparent", Qt::NoBrush},
    {"Solid", Qt::SolidPattern},
    {"Diagonal (right-to-left)", Qt::BDiagPattern},
    {"Thatched", Qt::DiagCrossPattern},
    {"Diagonal (left-to-right)", Qt::FDiagPattern},
    {"Horizontal", Qt::HorPattern},
    {"Vertical", Qt::VerPattern},
    {"Cross", Qt::CrossPattern},
}};
// Indexed by pen style code in the same way, so code 2 is a dotted line.
constexpr std::array<Qt::PenStyle, 5> kPenStyles{Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                 Qt::DashDotLine, Qt::DashDotDotLine};

// The mode values exchanged with the control. When the page is filled, any value other than this
// one checks the Opaque button.
constexpr SHORT kTransparent = 1;
constexpr SHORT kOpaque = 2;

// Red is the low byte and blue the third: 0xFF8000 gives red 0, green 128, blue 255. The top byte
// is ignored.
QColor ToQColor(OLE_COLOR color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The sign is tested before the cast, since a negative code would turn into a huge index. Codes
// outside the table, such as 8, draw no fill.
Qt::BrushStyle QtBrushStyle(SHORT code) {
  return code >= 0 && size_t(code) < kBrushStyles.size() ? kBrushStyles[size_t(code)].qt
                                                         : Qt::NoBrush;
}

// Code 1 is dashed at width 1 but solid at width 2. An unknown code also falls back to solid.
Qt::PenStyle QtPenStyle(SHORT code, SHORT width) {
  // A pen wider than one pixel is drawn solid whatever its style.
  if (width > 1) return Qt::SolidLine;
  return code >= 0 && size_t(code) < kPenStyles.size() ? kPenStyles[size_t(code)] : Qt::SolidLine;
}

// A colour swatch that opens the colour chooser when clicked.
class Swatch final : public QLabel {
public:
  Swatch(QWidget *parent, std::function<void()> clicked)
      : QLabel(parent), clicked_(std::move(clicked)) {
    setMinimumSize(24, 16);
    // SetColor only changes the palette's Window colour; without the automatic fill the label
    // would not paint it.
    setAutoFillBackground(true);
  }
  void SetColor(OLE_COLOR color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(color));
    setPalette(p);
  }

protected:
  // Acts on the release of whichever mouse button was pressed.
  void mouseReleaseEvent(QMouseEvent *) override { clicked_(); }

private:
  std::function<void()> clicked_;
};

// The page's working copy of the seven brush and pen values. Fill loads it, the input handlers
// change it, the sample paints from it and Write sends it back, so nothing reaches the control
// before Write.
struct BrushSettings {
  SHORT mode = kTransparent;
  OLE_COLOR brushColor = 0;
  OLE_COLOR backgroundColor = 0xFFFFFF;
  SHORT brushStyle = 0;
  OLE_COLOR penColor = 0;
  SHORT penStyle = 0;
  SHORT penWidth = 1;
};

// An ellipse inset three pixels, in the chosen brush and pen.
class Sample final : public QWidget {
public:
  // Keeps a reference to the page's settings, not a copy, so after an edit an update() is enough
  // to show the new values. The settings must exist for as long as the sample can paint.
  Sample(QWidget *parent, const BrushSettings &settings) : QWidget(parent), settings_(settings) {
    setMinimumSize(80, 50);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    // Matters for hatched brushes and broken pens: in opaque mode their gaps are filled with the
    // background colour, in transparent mode the widget shows through.
    painter.setBackgroundMode(settings_.mode == kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    painter.setBackground(ToQColor(settings_.backgroundColor));
    painter.setBrush(QBrush(ToQColor(settings_.brushColor), QtBrushStyle(settings_.brushStyle)));
    painter.setPen(QPen(ToQColor(settings_.penColor), settings_.penWidth,
                        QtPenStyle(settings_.penStyle, settings_.penWidth)));
    // The far edges move in by four because a one-pixel outline reaches one pixel past the
    // rectangle's size. At 80 by 50 the rectangle is 73 by 43 from (3, 3), so the outline ends at
    // column 76 and leaves three pixels free.
    painter.drawEllipse(rect().adjusted(3, 3, -4, -4));
  }

private:
  const BrushSettings &settings_;
};

// Draws a black pattern on white inside a black frame, whatever colours the page holds. The
// Transparent entry gives an empty box, as its brush paints nothing.
QIcon BrushStyleIcon(Qt::BrushStyle style) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::white);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(QBrush(Qt::black, style));
  painter.drawRect(1, 1, 11, 11);
  return QIcon(pixmap);
}

QIcon PenStyleIcon(Qt::PenStyle style) {
  QPixmap pixmap(90, 10);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::black, 1, style));
  painter.drawLine(1, 5, 89, 5);
  return QIcon(pixmap);
}

class BrushPage final : public PropertyPage {
public:
  // Builds the widgets first and connects their signals last. Adding the first item to an empty
  // combo selects it and reports index 0, which would count as an edit if the handlers were
  // already connected.
  explicit BrushPage(ColorChooser chooseColor)
      : PropertyPage(QStringLiteral("Colors")), chooseColor_(std::move(chooseColor)) {
    auto *top = new QGridLayout(this);

    auto *brush = new QGroupBox(QStringLiteral("Brush"), this);
    auto *brushGrid = new QGridLayout(brush);
    auto *mode = new QGroupBox(QStringLiteral("Mode"), brush);
    auto *modeLayout = new QVBoxLayout(mode);
    transparent_ = new QRadioButton(QStringLiteral("Transparent"), mode);
    transparent_->setObjectName("transparent");
    opaque_ = new QRadioButton(QStringLiteral("Opaque"), mode);
    opaque_->setObjectName("opaque");
    modeLayout->addWidget(transparent_);
    modeLayout->addWidget(opaque_);
    // Spans two rows so that the foreground and background colour rows sit beside it in columns 1
    // and 2.
    brushGrid->addWidget(mode, 0, 0, 2, 1);
    brushSwatch_ = AddColorRow(brushGrid, 0, brush, QStringLiteral("Foreground Color..."),
                               "brushColor", "brushSwatch", &BrushSettings::brushColor);
    backgroundSwatch_ =
        AddColorRow(brushGrid, 1, brush, QStringLiteral("Background Color..."), "backgroundColor",
                    "backgroundSwatch", &BrushSettings::backgroundColor);
    brushGrid->addWidget(new QLabel(QStringLiteral("Style:"), brush), 2, 0);
    brushStyle_ = new QComboBox(brush);
    brushStyle_->setObjectName("brushStyle");
    for (const BrushStyleItem &item : kBrushStyles)
      brushStyle_->addItem(BrushStyleIcon(item.qt), QString::fromUtf8(item.caption));
    brushGrid->addWidget(brushStyle_, 2, 1, 1, 2);
    auto *brushHelp = new QLabel(
        QStringLiteral("The brush settings affect the fill color and pattern of shapes.  "), brush);
    brushHelp->setWordWrap(true);
    brushGrid->addWidget(brushHelp, 3, 0, 1, 3);
    top->addWidget(brush, 0, 0, 2, 1);

    auto *pen = new QGroupBox(QStringLiteral("Pen"), this);
    auto *penGrid = new QGridLayout(pen);
    penSwatch_ = AddColorRow(penGrid, 0, pen, QStringLiteral("Color..."), "penColor", "penSwatch",
                             &BrushSettings::penColor);
    penGrid->addWidget(new QLabel(QStringLiteral("Width:"), pen), 1, 0);
    penWidth_ = new QLineEdit(pen);
    penWidth_->setObjectName("penWidth");
    penGrid->addWidget(penWidth_, 1, 1);
    penGrid->addWidget(new QLabel(QStringLiteral("For width > 1, the style is solid."), pen), 2, 0,
                       1, 3);
    penGrid->addWidget(new QLabel(QStringLiteral("Style:"), pen), 3, 0);
    penStyle_ = new QComboBox(pen);
    penStyle_->setObjectName("penStyle");
    for (size_t i = 0; i < kPenStyles.size(); ++i)
      penStyle_->addItem(PenStyleIcon(kPenStyles[i]), QString::number(i));
    penGrid->addWidget(penStyle_, 3, 1, 1, 2);
    penGrid->addWidget(new QLabel(QStringLiteral("The pen affects the border of shapes."), pen), 4,
                       0, 1, 3);
    top->addWidget(pen, 0, 1);

    auto *sampleBox = new QGroupBox(QStringLiteral("Sample Shape"), this);
    auto *sampleLayout = new QVBoxLayout(sampleBox);
    sample_ = new Sample(sampleBox, settings_);
    sample_->setObjectName("sample");
    sampleLayout->addWidget(sample_);
    top->addWidget(sampleBox, 1, 1);
    // Kept for the layout of the sheet; it has no action.
    auto *useLayer = new QPushButton(QStringLiteral("Use Layer"), this);
    useLayer->setVisible(false);

    auto *modes = new QButtonGroup(this);
    modes->addButton(transparent_);
    modes->addButton(opaque_);
    // Uses clicked, which only the user's action emits, so the setChecked call in Fill does not
    // come back as a mode edit.
    connect(transparent_, &QRadioButton::clicked, this, [this] { ModeClicked(); });
    connect(opaque_, &QRadioButton::clicked, this, [this] { ModeClicked(); });
    // The item index is stored directly as the style code. Unlike clicked, this signal also fires
    // when Fill sets the index, and it reports -1 when no item is selected.
    connect(brushStyle_, &QComboBox::currentIndexChanged, this, [this](int index) {
      settings_.brushStyle = SHORT(index);
      Edited();
    });
    connect(penStyle_, &QComboBox::currentIndexChanged, this, [this](int index) {
      settings_.penStyle = SHORT(index);
      Edited();
    });
    // textChanged also fires for setText, so the width that Fill puts in the field passes through
    // the same check as typed text.
    connect(penWidth_, &QLineEdit::textChanged, this, [this] { WidthChanged(); });
  }

protected:
  // Loads the page from a layer when dialogType is 1, otherwise from a shape; dialogData is the
  // layer or shape number. Both are remembered, because Write and the later rereads address the
  // same target.
  HRESULT Fill(IPlotra &plotra, SHORT dialogType, LONG dialogData) override {
    layer_ = dialogType == 1;
    number_ = dialogData;
    const SHORT layer = SHORT(dialogData);
    BrushSettings &s = settings_;
    // The mode is read first, and a failure here ends the fill before any widget is touched.
    HRESULT hr = layer_ ? plotra.get_LayerBrushMode(layer, &s.mode)
                        : plotra.get_ShapeBrushMode(number_, &s.mode);
    if (FAILED(hr)) return hr;
    if (layer_) {
      plotra.get_LayerBrushFg(layer, &s.brushColor);
      plotra.get_LayerBrushBg(layer, &s.backgroundColor);
      plotra.get_LayerBrushStyle(layer, &s.brushStyle);
      plotra.get_LayerPenFg(layer, &s.penColor);
      plotra.get_LayerPenStyle(layer, &s.penStyle);
      plotra.get_LayerPenWidth(layer, &s.penWidth);
    } else {
      plotra.get_ShapeBrushFg(number_, &s.brushColor);
      plotra.get_ShapeBrushBg(number_, &s.backgroundColor);
      plotra.get_ShapeBrushStyle(number_, &s.brushStyle);
      plotra.get_ShapePenFg(number_, &s.penColor);
      plotra.get_ShapePenStyle(number_, &s.penStyle);
      plotra.get_ShapePenWidth(number_, &s.penWidth);
    }
    (s.mode == kTransparent ? transparent_ : opaque_)->setChecked(true);
    // A code outside the list clears the selection. With a stored style of 9 the combo goes to -1
    // and its handler overwrites the setting with -1; the Reread below brings back 9.
    brushStyle_->setCurrentIndex(s.brushStyle);
    penStyle_->setCurrentIndex(s.penStyle);
    penWidth_->setText(QString::number(s.penWidth));
    // The combos may have reported their own index while filling.
    Reread(plotra, s);
    // Set from the values read, because the swatches are plain labels that do not follow the
    // settings by themselves.
    brushSwatch_->SetColor(s.brushColor);
    backgroundSwatch_->SetColor(s.backgroundColor);
    penSwatch_->SetColor(s.penColor);
    update();
    return S_OK;
  }

  // Sends all seven values to the layer or shape that Fill recorded, whether or not they were
  // edited. A style code the combo could not show therefore goes back unchanged unless the user
  // picked another.
  void Write(IPlotra &plotra) override {
    const BrushSettings &s = settings_;
    if (layer_) {
      const SHORT layer = SHORT(number_);
      plotra.put_LayerBrushMode(layer, s.mode);
      plotra.put_LayerBrushFg(layer, s.brushColor);
      plotra.put_LayerBrushBg(layer, s.backgroundColor);
      plotra.put_LayerBrushStyle(layer, s.brushStyle);
      plotra.put_LayerPenFg(layer, s.penColor);
      plotra.put_LayerPenStyle(layer, s.penStyle);
      plotra.put_LayerPenWidth(layer, s.penWidth);
    } else {
      plotra.put_ShapeBrushMode(number_, s.mode);
      plotra.put_ShapeBrushFg(number_, s.brushColor);
      plotra.put_ShapeBrushBg(number_, s.backgroundColor);
      plotra.put_ShapeBrushStyle(number_, s.brushStyle);
      plotra.put_ShapePenFg(number_, s.penColor);
      plotra.put_ShapePenStyle(number_, s.penStyle);
      plotra.put_ShapePenWidth(number_, s.penWidth);
    }
  }

private:
  // The member pointer names the colour a row edits, so one helper serves all three rows. The
  // button and the swatch both lead to ChooseColor with that same member.
  Swatch *AddColorRow(QGridLayout *grid, int row, QWidget *parent, const QString &caption,
                      const char *buttonName, const char *swatchName,
                      OLE_COLOR BrushSettings::*color) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(buttonName);
    auto *swatch = new Swatch(parent, [this, color] { ChooseColor(color); });
    swatch->setObjectName(swatchName);
    grid->addWidget(button, row, 1);
    grid->addWidget(swatch, row, 2);
    connect(button, &QPushButton::clicked, this, [this, color] { ChooseColor(color); });
    return swatch;
  }

  // The style codes read before the combos were filled may lie outside
  // their lists; a style the control holds is kept as it is.
  void Reread(IPlotra &plotra, BrushSettings &s) {
    // Only the two styles are read again, since the combos can replace them with an index of their
    // own.
    if (layer_) {
      plotra.get_LayerBrushStyle(SHORT(number_), &s.brushStyle);
      plotra.get_LayerPenStyle(SHORT(number_), &s.penStyle);
    } else {
      plotra.get_ShapeBrushStyle(number_, &s.brushStyle);
      plotra.get_ShapePenStyle(number_, &s.penStyle);
    }
  }

  void ModeClicked() {
    // The two buttons exclude each other, so looking at one is enough.
    settings_.mode = transparent_->isChecked() ? kTransparent : kOpaque;
    Edited();
  }

  void ChooseColor(OLE_COLOR BrushSettings::*color) {
    // A page made without a chooser ignores clicks on its colour buttons and swatches.
    if (!chooseColor_) return;
    std::optional<OLE_COLOR> chosen = chooseColor_(this, settings_.*color);
    // A cancelled chooser keeps the old colour and does not count as an edit.
    if (!chosen) return;
    settings_.*color = *chosen;
    // The member pointer does not tell which swatch belongs to it, so all three are refreshed.
    brushSwatch_->SetColor(settings_.brushColor);
    backgroundSwatch_->SetColor(settings_.backgroundColor);
    penSwatch_->SetColor(settings_.penColor);
    Edited();
  }

  // The width is a whole number of pixels up to 32767; any other text
  // (an empty field, a sign, a point) leaves the width the control holds.
  void WidthChanged() {
    // The text is kept to detect whether the filter changes it. If 12x is cut to 12, setting the
    // new text calls this method again from inside the filter; that inner call stores 12 and the
    // outer one must stop.
    const QString before = penWidth_->text();
    KeepNumberCharacters(*penWidth_);
    if (penWidth_->text() != before) return; // the filtered text reported itself
    bool ok = false;
    const uint width = before.toUInt(&ok);
    // Needed beside toUInt, which also accepts a leading plus sign and surrounding spaces.
    const bool digitsOnly =
        !before.isEmpty() &&
        std::all_of(before.begin(), before.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // 32767 is the largest SHORT, so the cast cannot wrap. Typing 40000 takes the other branch and
    // restores the control's width in the settings, while the field keeps showing 40000.
    if (ok && digitsOnly && width <= 32767) {
      settings_.penWidth = SHORT(width);
    } else if (platform::com::ComPtr<IPlotra> plotra = FirstPlotra()) {
      if (layer_)
        plotra->get_LayerPenWidth(SHORT(number_), &settings_.penWidth);
      else
        plotra->get_ShapePenWidth(number_, &settings_.penWidth);
    }
    Edited();
  }

  // The common end of every edit: the sample repaints from the changed settings, then the base
  // page is told. Callers must store the new value before calling it.
  void Edited() {
    sample_->update();
    Changed();
  }

  ColorChooser chooseColor_;
  // Together with number_ this names the target of every read and write; the values here are
  // placeholders until Fill runs.
  bool layer_ = true;
  LONG number_ = 0;
  // Shared with the sample by reference, so it has to be changed in place.
  BrushSettings settings_;
  QRadioButton *transparent_ = nullptr;
  QRadioButton *opaque_ = nullptr;
  QComboBox *brushStyle_ = nullptr;
  QComboBox *penStyle_ = nullptr;
  QLineEdit *penWidth_ = nullptr;
  Swatch *brushSwatch_ = nullptr;
  Swatch *backgroundSwatch_ = nullptr;
  Swatch *penSwatch_ = nullptr;
  Sample *sample_ = nullptr;
};

} // namespace

// The one way to make this page from outside, as the class itself is local to this file. An empty
// chooser is accepted and leaves the colours fixed.
std::unique_ptr<PropertyPage> MakeBrushPage(ColorChooser chooseColor) {
  return std::make_unique<BrushPage>(std::move(chooseColor));
}

} // namespace plotra

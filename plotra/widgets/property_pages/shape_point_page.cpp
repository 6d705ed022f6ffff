// "Points": the points of a shape, or the centre, radii and angles of the
// shapes drawn around a centre, in the control's coordinate precision.
#include "plotra/widgets/property_pages/property_pages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <charconv>
#include <cmath>
#include <string>

namespace plotra {
namespace {

// The rounded rectangle keeps its corner diameters at point index 2, beside the two corner points
// 0 and 1.
constexpr SHORT kRoundRectangle = 2;
constexpr SHORT kGroup = 18;
constexpr SHORT kCircle = 19;

// Types whose point 0 is a centre and whose point 1 holds the radii, so they are edited through
// named fields and not through the point list.
bool IsCentreType(SHORT type) {
  return type == 13 || type == 14 || type == 15 || type == 19 || type == 20;
}
// The centre types that also have a point 2, with the start angle as its x and the end angle as
// its y. Types 19 and 20 have none.
bool HasAngles(SHORT type) {
  return type == 13 || type == 14 || type == 15;
}

// A coordinate field: its caption, and the text and value it was last
// filled with, so that a field the user left alone, or one that holds no
// number, gives back the coordinate as read.
struct CoordField {
  QLabel *label = nullptr;
  QLineEdit *edit = nullptr;
  QString shownText;
  double shownValue = 0;

  void Show(bool visible) {
    label->setVisible(visible);
    edit->setVisible(visible);
  }
};

// The leading number of `text` (after blanks and a plus sign), or nullopt
// when there is none or it does not fit a double.
std::optional<double> LeadingNumber(const QString &text) {
  std::string s = text.trimmed().toStdString();
  size_t start = 0;
  // from_chars takes a minus sign but no plus, so the plus is skipped by hand: "+2.5" gives 2.5.
  if (start < s.size() && s[start] == '+') ++start;
  double value = 0;
  auto [end, error] = std::from_chars(s.data() + start, s.data() + s.size(), value);
  // No progress past the start means there was no number, as with "-". What follows a number is
  // ignored, so "1.5-3" gives 1.5. The finite test is needed because from_chars also accepts "inf"
  // and "nan".
  if (error != std::errc() || end == s.data() + start || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The control stores everything about a shape as indexed x/y pairs, and this page gives those
// pairs a meaning by shape type. Fill picks the fields and loads them, Write must send each field
// back to the index it came from, so a change to one needs the matching change in the other.
class ShapePointPage final : public PropertyPage {
public:
  ShapePointPage() : PropertyPage(QStringLiteral("Points")) {
    auto *grid = new QGridLayout(this);
    pointLabel_ = new QLabel(QStringLiteral("Point:"), this);
    grid->addWidget(pointLabel_, 0, 0);
    point_ = new QComboBox(this);
    point_->setObjectName("point");
    grid->addWidget(point_, 0, 1);
    AddField(grid, x_, 1, QStringLiteral("X:"), "x", true);
    AddField(grid, y_, 2, QStringLiteral("Y:"), "y", true);
    AddField(grid, radiusX_, 3, QStringLiteral("Horz diameter:"), "radiusX", false);
    AddField(grid, radiusY_, 4, QStringLiteral("Vert diameter:"), "radiusY", false);
    AddField(grid, startAngle_, 5, QStringLiteral("Start Angle:"), "startAngle", false);
    AddField(grid, endAngle_, 6, QStringLiteral("End Angle:"), "endAngle", false);
    description_ = new QLabel(
        QStringLiteral("Point description, to change depending on point and shape type."), this);
    description_->setObjectName("description");
    description_->setWordWrap(true);
    description_->setVisible(false);
    grid->addWidget(description_, 7, 0, 1, 2);
    // This also fires inside Fill, when the first addItem on the empty list makes index 0 current.
    connect(point_, &QComboBox::currentIndexChanged, this, [this] { LoadSelectedPoint(); });
  }

protected:
  HRESULT Fill(IPlotra &plotra, SHORT, LONG dialogData) override {
    shape_ = dialogData;
    SHORT decimals = 0;
    if (SUCCEEDED(plotra.get_WorldCoordPrecision(&decimals))) decimals_ = decimals;
    // Limits the precision to 0 to 15 decimals; a value outside, such as -1 or 16, becomes 8.
    if (decimals_ < 0 || decimals_ > 15) decimals_ = 8;
    plotra.get_ShapeType(shape_, &type_);
    description_->clear();
    if (type_ == kRoundRectangle) {
      radiusX_.Show(true);
      radiusY_.Show(true);
      description_->setText(QStringLiteral(
          "The diameter for the circle that makes up the rounded corners of the rectangle."));
    }
    if (IsCentreType(type_)) {
      pointLabel_->setVisible(false);
      point_->setVisible(false);
      x_.label->setText(QStringLiteral("Center X:"));
      y_.label->setText(QStringLiteral("Center Y:"));
      ShowPoint(plotra, 0, x_, &y_);
    }
    // Types 5 to 10 have as many points as the control counts, so a count of 3 lists 0, 1 and 2.
    // Types 11 and 17 have one point, type 16 gets no entries, and the remaining non-centre types
    // up to 20 have two.
    if (type_ >= 5 && type_ <= 10) {
      SHORT count = 0;
      plotra.get_ShapePointCount(shape_, &count);
      for (SHORT i = 0; i < count; ++i)
        point_->addItem(QString::number(i));
    } else if (type_ == 11 || type_ == 17) {
      point_->addItem(QStringLiteral("0"));
    } else if (IsCentreType(type_) && type_ != kCircle) {
      radiusX_.label->setText(QStringLiteral("Radius X:"));
      radiusY_.label->setText(QStringLiteral("Radius Y:"));
      radiusX_.Show(true);
      radiusY_.Show(true);
      ShowPoint(plotra, 1, radiusX_, &radiusY_);
      if (HasAngles(type_)) {
        startAngle_.Show(true);
        endAngle_.Show(true);
        ShowPoint(plotra, 2, startAngle_, &endAngle_);
      }
    } else if (type_ == kCircle) {
      radiusX_.label->setText(QStringLiteral("Radius:"));
      radiusX_.Show(true);
      ShowPoint(plotra, 1, radiusX_, nullptr);
    } else if (type_ != 16 && type_ >= 1 && type_ <= 20) {
      point_->addItem(QStringLiteral("0"));
      point_->addItem(QStringLiteral("1"));
    }
    // With both fields disabled the user cannot edit a group's points, so the page stays clean and
    // Apply does not write them.
    if (type_ == kGroup) {
      x_.edit->setEnabled(false);
      y_.edit->setEnabled(false);
    }
    if (type_ == kRoundRectangle) ShowPoint(plotra, 2, radiusX_, &radiusY_);
    if (!IsCentreType(type_) && point_->count() > 0) {
      // Index 0 is already current after the first addItem, so this call emits no signal; the
      // point is therefore loaded explicitly below.
      point_->setCurrentIndex(0);
      ShowPoint(plotra, 0, x_, &y_);
    }
    return S_OK;
  }

  void Write(IPlotra &plotra) override {
    if (!IsCentreType(type_)) {
      // Of the listed points only the selected one is written, since x_ and y_ hold just that one;
      // an empty list gives -1 and writes none.
      const int selected = point_->currentIndex();
      if (selected >= 0) Set(plotra, SHORT(selected), x_, y_);
      if (type_ == kRoundRectangle) Set(plotra, 2, radiusX_, radiusY_);
      return;
    }
    Set(plotra, 0, x_, y_);
    // A circle has one radius, and its radiusY_ is never filled, so the same field supplies both
    // halves: a radius of 5 is written as (5, 5).
    Set(plotra, 1, radiusX_, type_ == kCircle ? radiusX_ : radiusY_);
    if (HasAngles(type_)) Set(plotra, 2, startAngle_, endAngle_);
  }

private:
  void AddField(QGridLayout *grid, CoordField &field, int row, const QString &caption,
                const char *name, bool visible) {
    field.label = new QLabel(caption, this);
    field.edit = new QLineEdit(this);
    field.edit->setObjectName(name);
    grid->addWidget(field.label, row, 0);
    grid->addWidget(field.edit, row, 1);
    field.Show(visible);
    QLineEdit *edit = field.edit;
    // Typing "12a" runs this twice. The outer call strips the field to "12", whose own textChanged
    // runs the nested call; that one finds the text unchanged and reports the edit. The outer call
    // then sees a different text and does not report it again.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
      const QString before = edit->text();
      KeepNumberCharacters(*edit);
      if (edit->text() == before) Changed();
    });
  }

  // Fixed notation with decimals_ places: with 3 decimals, 2 becomes "2.000".
  QString Format(double value) const { return QString::asprintf("%.*f", int(decimals_), value); }

  void FillField(CoordField &field, double value) {
    // Needed because choosing another point refills fields after Activate has finished, when the
    // page's flag is down. The scope restores the previous state, so during Fill the flag stays up
    // afterwards.
    FillingScope filling(*this);
    field.shownValue = value;
    field.shownText = Format(value);
    field.edit->setText(field.shownText);
  }

  // Point `index` of the shape into `x` and, when given, `y`.
  void ShowPoint(IPlotra &plotra, SHORT index, CoordField &x, CoordField *y) {
    double value = 0;
    if (SUCCEEDED(plotra.ShapePointGetX(shape_, index, &value))) FillField(x, value);
    if (y != nullptr && SUCCEEDED(plotra.ShapePointGetY(shape_, index, &value)))
      FillField(*y, value);
  }

  void LoadSelectedPoint() {
    const int selected = point_->currentIndex();
    if (selected < 0) return;
    // The signal brings no interface along, so it is fetched from the page's objects; without one
    // the fields keep their contents.
    if (platform::com::ComPtr<IPlotra> plotra = FirstPlotra())
      ShowPoint(*plotra, SHORT(selected), x_, &y_);
  }

  // A field as typed, read as a number; a field left as it was filled,
  // or one that holds no number (empty, a lone sign), gives the coordinate
  // it was filled with rather than zero.
  static double Value(const CoordField &field) {
    const QString text = field.edit->text();
    // Comparing texts keeps digits the display rounds away: 1.23456 shown with two decimals as
    // "1.23" is written back as 1.23456, while a field retyped to "1.24" gives 1.24.
    if (text == field.shownText) return field.shownValue;
    return LeadingNumber(text).value_or(field.shownValue);
  }

  // Both coordinates go out in one call, so editing only X sends Y along with the value Value
  // finds for it.
  void Set(IPlotra &plotra, SHORT index, const CoordField &x, const CoordField &y) {
    plotra.ShapePointSet(shape_, index, Value(x), Value(y));
  }

  LONG shape_ = 0;
  SHORT type_ = 0;
  SHORT decimals_ = 0;
  QLabel *pointLabel_ = nullptr;
  QComboBox *point_ = nullptr;
  CoordField x_, y_, radiusX_, radiusY_, startAngle_, endAngle_;
  QLabel *description_ = nullptr;
};

} // namespace

std::unique_ptr<PropertyPage> MakeShapePointPage() {
  return std::make_unique<ShapePointPage>();
}

} // namespace plotra

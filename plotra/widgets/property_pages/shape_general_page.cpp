// "General": a shape's number, layer and type, its notes and, for a text
// shape, its text.
#include "plotra/widgets/property_pages/property_pages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace plotra {
namespace {

// The shape type that has an editable text; for other types the text row stays hidden and is
// neither read nor written.
constexpr SHORT kTextShape = 11;

// type_, read in Fill, decides both whether the text row appears and whether Write sends a text,
// so the two always agree. Notes and text share one dirty mark: editing either writes both for a
// text shape.
class ShapeGeneralPage final : public PropertyPage {
public:
  ShapeGeneralPage() : PropertyPage(QStringLiteral("General")) {
    auto *grid = new QGridLayout(this);
    shapeNumber_ = AddReadOnly(grid, 0, QStringLiteral("Shape Number:"), "shapeNumber");
    layerNumber_ = AddReadOnly(grid, 1, QStringLiteral("Layer Number:"), "layerNumber");
    shapeType_ = AddReadOnly(grid, 2, QStringLiteral("Shape Type:"), "shapeType");
    grid->addWidget(new QLabel(QStringLiteral("Notes:"), this), 3, 0);
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName("notes");
    grid->addWidget(notes_, 3, 1);
    textLabel_ = new QLabel(QStringLiteral("Text:"), this);
    // The row starts hidden because the type is not known until Fill; only a text shape reveals
    // it.
    textLabel_->setVisible(false);
    grid->addWidget(textLabel_, 4, 0);
    text_ = new QLineEdit(this);
    text_->setObjectName("text");
    text_->setVisible(false);
    grid->addWidget(text_, 4, 1);
    // Both signals also fire when Fill sets the contents; Changed ignores them then because the
    // filling flag is up.
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    connect(text_, &QLineEdit::textChanged, this, [this] { Changed(); });
  }

protected:
  HRESULT Fill(IPlotra &plotra, SHORT, LONG dialogData) override {
    // Kept for Write, which is given only the interface and must address the same shape.
    shape_ = dialogData;
    shapeNumber_->setText(QString::number(shape_));
    SHORT layer = 0;
    if (SUCCEEDED(plotra.ShapeOnLayer(shape_, &layer)))
      layerNumber_->setText(QString::number(layer));
    if (SUCCEEDED(plotra.get_ShapeType(shape_, &type_)))
      shapeType_->setText(QString::number(type_));
    platform::com::Bstr notes;
    if (SUCCEEDED(plotra.get_ShapeNotes(shape_, notes.Receive())))
      notes_->setPlainText(FromBstr(notes.Get()));
    if (type_ == kTextShape) {
      textLabel_->setVisible(true);
      text_->setVisible(true);
      platform::com::Bstr text;
      HRESULT hr = plotra.get_ShapeText(shape_, text.Receive());
      // Unlike the reads above, this failure is passed on. Activate then leaves the page inactive
      // and Apply refuses to run, so the empty field cannot replace a text that was never read.
      if (FAILED(hr)) return hr;
      text_->setText(FromBstr(text.Get()));
    }
    return S_OK;
  }

  void Write(IPlotra &plotra) override {
    // The holder is a named local so that the BSTR stays alive for the whole call that borrows it.
    platform::com::Bstr notes = ToBstr(notes_->toPlainText());
    plotra.put_ShapeNotes(shape_, notes.Get());
    if (type_ == kTextShape) {
      platform::com::Bstr text = ToBstr(text_->text());
      plotra.put_ShapeText(shape_, text.Get());
    }
  }

private:
  // Adds a caption in column 0 and a disabled field in column 1 of `row`. The field is not
  // connected to Changed, so filling it can never mark the page dirty.
  QLineEdit *AddReadOnly(QGridLayout *grid, int row, const QString &caption, const char *name) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    auto *field = new QLineEdit(this);
    field->setObjectName(name);
    field->setEnabled(false);
    grid->addWidget(field, row, 1);
    return field;
  }

  LONG shape_ = 0;
  SHORT type_ = 0;
  QLineEdit *shapeNumber_ = nullptr;
  QLineEdit *layerNumber_ = nullptr;
  QLineEdit *shapeType_ = nullptr;
  QPlainTextEdit *notes_ = nullptr;
  QLabel *textLabel_ = nullptr;
  QLineEdit *text_ = nullptr;
};

} // namespace

std::unique_ptr<PropertyPage> MakeShapeGeneralPage() {
  return std::make_unique<ShapeGeneralPage>();
}

} // namespace plotra

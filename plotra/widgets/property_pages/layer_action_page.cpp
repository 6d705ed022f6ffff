// "Name && Action": a layer's name and its action bits.
#include "plotra/widgets/property_pages/property_pages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <array>

namespace plotra {
namespace {

// Ties one check box to one bit of the layer's action value. In `caption` the & marks the shortcut
// letter; the four letters S, F, M and Z differ, so no two boxes compete for a key.
struct ActionBit {
  const char *objectName;
  const char *caption;
  SHORT bit;
};

// A position in this table is also the position in bits_, which is how the constructor, Fill and
// Write agree on the boxes. The bits must stay distinct powers of two: a value of 5 means Show (1)
// and Move (4).
constexpr std::array<ActionBit, 4> kActionBits{{
    {"show", "&Show Shapes", 1},
    {"find", "&Find Shapes", 2},
    {"move", "&Move Shapes", 4},
    {"size", "Si&ze Shapes", 8},
}};

// The page has a single dirty mark, so editing just the name or just one box makes Write put back
// both the name and the action.
class LayerActionPage final : public PropertyPage {
public:
  LayerActionPage() : PropertyPage(QStringLiteral("Name && Action")) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    name_ = new QLineEdit(this);
    name_->setObjectName("name");
    grid->addWidget(name_, 0, 1);
    auto *action = new QGroupBox(QStringLiteral("Action"), this);
    auto *actionLayout = new QVBoxLayout(action);
    for (size_t i = 0; i < kActionBits.size(); ++i) {
      bits_[i] = new QCheckBox(QString::fromUtf8(kActionBits[i].caption), action);
      bits_[i]->setObjectName(kActionBits[i].objectName);
      actionLayout->addWidget(bits_[i]);
      // clicked is not emitted by setChecked, so ticking the boxes in Fill raises nothing.
      // textChanged, connected below, does fire on setText and relies on the filling flag instead.
      connect(bits_[i], &QCheckBox::clicked, this, [this] { Changed(); });
    }
    grid->addWidget(action, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Number:"), this), 2, 0);
    number_ = new QLineEdit(this);
    number_->setObjectName("number");
    number_->setEnabled(false);
    grid->addWidget(number_, 2, 1);
    auto *help = new QLabel(QStringLiteral("Action determines how shapes are displayed and how "
                                           "they can be manipulated on the current layer."),
                            this);
    help->setWordWrap(true);
    grid->addWidget(help, 3, 0, 1, 2);
    connect(name_, &QLineEdit::textChanged, this, [this] { Changed(); });
  }

protected:
  HRESULT Fill(IPlotra &plotra, SHORT, LONG dialogData) override {
    // Kept because Write is not given the dialog data again; the layer methods take a SHORT.
    layer_ = SHORT(dialogData);
    number_->setText(QString::number(layer_));
    platform::com::Bstr name;
    if (SUCCEEDED(plotra.get_LayerName(layer_, name.Receive())))
      name_->setText(FromBstr(name.Get()));
    SHORT action = 0;
    if (SUCCEEDED(plotra.get_LayerAction(layer_, &action)))
      for (size_t i = 0; i < kActionBits.size(); ++i)
        bits_[i]->setChecked((action & kActionBits[i].bit) != 0);
    return S_OK;
  }

  void Write(IPlotra &plotra) override {
    platform::com::Bstr name = ToBstr(name_->text());
    plotra.put_LayerName(layer_, name.Get());
    // Built up from zero out of the boxes: Show and Size checked give 1 | 8 = 9. The operator
    // yields an int, hence the cast back.
    SHORT action = 0;
    for (size_t i = 0; i < kActionBits.size(); ++i)
      if (bits_[i]->isChecked()) action = SHORT(action | kActionBits[i].bit);
    plotra.put_LayerAction(layer_, action);
  }

private:
  SHORT layer_ = 0;
  QLineEdit *name_ = nullptr;
  QLineEdit *number_ = nullptr;
  std::array<QCheckBox *, kActionBits.size()> bits_{};
};

} // namespace

std::unique_ptr<PropertyPage> MakeLayerActionPage() {
  return std::make_unique<LayerActionPage>();
}

} // namespace plotra

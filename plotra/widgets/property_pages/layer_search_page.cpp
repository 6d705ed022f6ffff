// "Search Method": per shape type, whether a click inside a shape finds it.
#include "plotra/widgets/property_pages/property_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <array>
#include <map>

namespace plotra {
namespace {

// One entry of the type list: the caption the user sees and the type code passed to the control.
struct SearchType {
  const char *caption;
  SHORT shapeType;
};

// The types whose shapes enclose an area, in the order the control is
// read and written; the list shows them sorted by caption.
constexpr std::array<SearchType, 11> kSearchTypes{{
    {"Rectangle", 1},
    {"Rectangle (Rounded)", 2},
    {"Ellipse (2-point)", 4},
    {"Ellipse", 20},
    {"Polygon", 6},
    {"Spline (Closed)", 9},
    {"Text", 11},
    {"Picture", 12},
    {"Chord", 15},
    {"Pie Slice", 14},
    {"Circle", 19},
}};

// The method value that shows as a checked box; a different value shows unchecked, and unchecking
// by hand stores 0.
constexpr SHORT kSearchInside = 1;

// Edits live in methods_, keyed by shape type, because the one check box can show only one type at
// a time. Switching types therefore loses nothing, and Write sends the map rather than the
// widgets' state.
class LayerSearchPage final : public PropertyPage {
public:
  LayerSearchPage() : PropertyPage(QStringLiteral("Search Method")) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Shape Type:"), this), 0, 0);
    types_ = new QComboBox(this);
    types_->setObjectName("shapeType");
    grid->addWidget(types_, 0, 1);
    inside_ = new QCheckBox(QStringLiteral("Search Inside Shape"), this);
    inside_->setObjectName("searchInside");
    grid->addWidget(inside_, 1, 0, 1, 2);
    auto *help = new QLabel(
        QStringLiteral("Each shape type has its own search method (how it can be selected with "
                       "the mouse).  Check the box to allow shapes to be selected by clicking "
                       "inside the area they contain."),
        this);
    help->setWordWrap(true);
    grid->addWidget(help, 2, 0, 1, 2);
    auto *note = new QLabel(
        QStringLiteral("Changing the search method affects new shapes only (not existing ones)."),
        this);
    note->setWordWrap(true);
    grid->addWidget(note, 3, 0, 1, 2);
    connect(types_, &QComboBox::currentIndexChanged, this, [this] { ShowSelected(); });
    connect(inside_, &QCheckBox::clicked, this, [this](bool checked) {
      // Without a selected type there is no key to store under: the empty item data would convert
      // to 0 and file the choice under type 0.
      if (types_->currentIndex() < 0) return;
      methods_[SelectedType()] = checked ? kSearchInside : SHORT(0);
      Changed();
    });
  }

protected:
  HRESULT Fill(IPlotra &plotra, SHORT, LONG dialogData) override {
    // The search method belongs to the current layer: the dialog's layer
    // is current while the page is shown.
    if (SUCCEEDED(plotra.get_LayerNumber(&previousLayer_))) remembered_ = true;
    // The order matters: the earlier layer has to be read before this call replaces it, and the
    // search method getters below answer for the layer made current here.
    plotra.put_LayerNumber(SHORT(dialogData));
    types_->clear();
    // The map does the sorting by caption, and the type code travels as item data, so a list
    // position means nothing to the control: "Chord" lands at index 0 but carries 15.
    std::map<QString, SHORT> sorted;
    for (const SearchType &type : kSearchTypes)
      sorted.emplace(QString::fromUtf8(type.caption), type.shapeType);
    for (const auto &[caption, shapeType] : sorted)
      types_->addItem(caption, int(shapeType));
    for (const SearchType &type : kSearchTypes) {
      SHORT method = 0;
      // A type whose getter fails gets no entry, and Write passes over it unless the user has set
      // it meanwhile.
      if (SUCCEEDED(plotra.get_LayerSearchMethod(type.shapeType, &method)))
        methods_[type.shapeType] = method;
    }
    // The first addItem made index 0 current while methods_ was still empty. Dropping the
    // selection means that picking any type, the first included, runs ShowSelected against the
    // filled map.
    types_->setCurrentIndex(-1);
    inside_->setChecked(false);
    return S_OK;
  }

  // Every Apply writes all eleven types, edited or not.
  bool WritesWhenClean() const override { return true; }

  void Write(IPlotra &plotra) override {
    for (const SearchType &type : kSearchTypes) {
      auto found = methods_.find(type.shapeType);
      if (found != methods_.end()) plotra.put_LayerSearchMethod(type.shapeType, found->second);
    }
  }

  void Leave(IPlotra *plotra) override {
    // Without the flag a failed read in Fill would end with layer 0, the initial value, being made
    // current.
    if (plotra != nullptr && remembered_) plotra->put_LayerNumber(previousLayer_);
  }

private:
  SHORT SelectedType() const { return SHORT(types_->currentData().toInt()); }

  void ShowSelected() {
    if (types_->currentIndex() < 0) return;
    auto found = methods_.find(SelectedType());
    // setChecked emits no clicked, so showing a type neither changes methods_ nor marks the page
    // dirty.
    inside_->setChecked(found != methods_.end() && found->second == kSearchInside);
  }

  QComboBox *types_ = nullptr;
  QCheckBox *inside_ = nullptr;
  std::map<SHORT, SHORT> methods_;
  SHORT previousLayer_ = 0;
  bool remembered_ = false;
};

} // namespace

std::unique_ptr<PropertyPage> MakeLayerSearchPage() {
  return std::make_unique<LayerSearchPage>();
}

} // namespace plotra

/*
 * Switches the running program between Turkish and English and reads the texts back from the
 * controls themselves. The fixture starts a run, files its windows by name and compares each row
 * of the language table with what the row's target shows. The tests trigger the two menu commands,
 * then look at captions, the stored LANGUAGE keys, the check marks and Qt's own buttons. A new
 * start replaces the earlier run, so the window pointers are filled again with it. The settings
 * file outlives a run, which lets a test put a stored choice in place before the next start.
 */
#include "sovrana/main/main_window_language.h"

#include "main_fixture.h"

#include "sovrana/core/language_table.h"
#include "sovrana/windows/about_window.h"
#include "sovrana/windows/depth_fall_window.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/echogram_window.h"
#include "sovrana/windows/latency_window.h"
#include "sovrana/windows/message_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/sound_velocity_window.h"
#include "sovrana/windows/theme_window.h"
#include "sovrana/windows/vessel_shape_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <map>
#include <string>

namespace sovrana {
namespace {

class LanguageSwitch : public testing::ProgramTest {
protected:
  void SetUp() override {
    testing::ProgramTest::SetUp();
    // The main window is not shown here, so the stored choice is not replayed until a test calls
    // show() itself.
    start();
  }
  // Every window, as at a start of the program.
  void start() {
    startProgram();
    const SovranaWindows &w = *windows;
    // The keys are the window names that the table's rows carry. shown() looks them up with at(),
    // which throws on an unlisted name, so a row for another window fails until that window is
    // added here. The pointers belong to the current run and must be refilled after each start.
    byName = {{"FNav", w.FNav},           {"FGPS", w.FGPS},           {"Offsets", w.Offsets},
              {"fSVP", w.fSVP},           {"Navset", w.Navset},       {"FShape", w.FShape},
              {"fRunline1", w.fRunline1}, {"fRealtime", w.fRealtime}, {"fTheme", w.fTheme},
              {"formAbout", w.formAbout}};
  }

  TFNav &nav() { return program->FNav(); }

  // What the row's target shows now, read back from the control itself.
  QString shown(const LanguageRow &row) {
    QWidget &window = *byName.at(std::string(row.window));
    const QString name = ToQString(row.control);
    // A row that names its own window stands for the title bar. It has to be settled before
    // findChild, which searches descendants only and would not find the window itself.
    if (row.control == row.window) return window.windowTitle();
    // Dialog titles are strings held by the main window, not widgets. A Title row for a control
    // other than OpenDialog1 is read as the save dialog's title.
    if (row.property == TextProperty::Title)
      return row.control == "OpenDialog1" ? nav().OpenDialog1Title : nav().SaveDialog1Title;
    QObject *target = window.findChild<QObject *>(name);
    // A missing control yields a text that names it, so the comparison fails with a readable
    // message and the loop goes on to the next row.
    if (!target) return QStringLiteral("<no control %1>").arg(name);
    switch (row.property) {
    case TextProperty::Filter:
      return qobject_cast<FileDialogTexts *>(target)->options.filter;
    case TextProperty::Text:
      return qobject_cast<QPlainTextEdit *>(target)->toPlainText();
    // The row names the field, not its label; the label is the one whose buddy is that field.
    case TextProperty::LabelCaption:
      for (QLabel *label : window.findChildren<QLabel *>())
        if (label->buddy() == target) return label->text();
      return QStringLiteral("<no label>");
    case TextProperty::Caption:
    case TextProperty::Title:
      break;
    }
    // The kinds are tried in turn because a Caption row does not say what its target is.
    // QAbstractButton covers push buttons, tool buttons, check boxes and radio buttons alike.
    if (auto *button = qobject_cast<QAbstractButton *>(target)) return button->text();
    if (auto *label = qobject_cast<QLabel *>(target)) return label->text();
    if (auto *box = qobject_cast<QGroupBox *>(target)) return box->title();
    if (auto *action = qobject_cast<QAction *>(target)) {
      // A separator shows its caption "-" as a bare line.
      if (action->isSeparator() && action->text().isEmpty()) return QStringLiteral("-");
      return action->text();
    }
    // A tab page has no caption of its own; its text belongs to the tab widget. indexOf gives -1
    // for a widget that is not one of its pages, so the search moves on to the next tab widget.
    for (QTabWidget *tabs : window.findChildren<QTabWidget *>())
      if (const int index = tabs->indexOf(qobject_cast<QWidget *>(target)); index >= 0)
        return tabs->tabText(index);
    return QStringLiteral("<no caption>");
  }

  // Every row shows its text of the column; a row the column leaves unset
  // shows what it showed under `before`.
  void expectColumn(bool turkish, bool before) {
    for (const LanguageRow &row : LanguageTable()) {
      const auto text = LanguageText(row, turkish);
      // A row without Turkish, checked with turkish true and before false, must still show its
      // English text. The fallback is read without a test, so a row unset in one column needs a
      // text in the other. Window rows use their own text directly and need one in the column
      // checked.
      const QString expected = ToQString(text ? *text : *LanguageText(row, before));
      EXPECT_EQ(shown(row), row.control == row.window ? PlainCaption(*text) : expected)
          << row.window << "." << row.control << (turkish ? " in Turkish" : " in English");
    }
  }

  // The default differs from any value the tests store, so an absent key can be told from one that
  // holds 0.
  std::string stored(const char *key) {
    return settings().readString("LANGUAGE", key, "<missing>");
  }

  std::map<std::string, QWidget *> byName;
};

// Every title of the ten windows, in either language, whole in a desktop's
// title bar: the window at least as wide as the title in bold and the bar's
// icon and three buttons (24 pixels each) beside it.
TEST_F(LanguageSwitch, NoWindowIsNarrowerThanItsTitleInEitherLanguage) {
  const SovranaWindows &w = program->windows();
  for (bool turkish : {true, false}) {
    SCOPED_TRACE(turkish ? "Turkish" : "English");
    (turkish ? nav().DilTurke1 : nav().Dilngilizce1)->trigger();
    for (QWidget *window :
         std::initializer_list<QWidget *>{w.FGPS, w.Offsets, w.fSVP, w.Navset, w.FShape,
                                          w.fRunline1, w.fRealtime, w.fTheme, w.formAbout}) {
      // Shown and its events handled before measuring, so the width is the one the layout settles
      // on.
      window->show();
      QCoreApplication::processEvents();
      QFont bold = window->font();
      bold.setBold(true);
      // The icon and buttons take 4 * 24 = 96 pixels, so a title 200 pixels wide in bold needs a
      // window of at least 296.
      EXPECT_GE(window->width(),
                QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 4 * 24)
          << window->windowTitle().toStdString();
      window->hide();
    }
  }
}

// The caption names the project open, as the show step and every save put
// it; a switch of language keeps it.
TEST_F(LanguageSwitch, ASwitchKeepsTheProjectTheCaptionNames) {
  for (const QString &caption : {QStringLiteral("Sovrana - /survey/SOV/2014-03-05 1407.sov"),
                                 QStringLiteral("Sovrana  </survey/harbour.sov>")}) {
    // Neither caption is the plain "Sovrana", so a switch that put the bare title back would show
    // up here.
    nav().setWindowTitle(caption);
    nav().DilTurke1->trigger();
    EXPECT_EQ(nav().windowTitle(), caption);
    nav().Dilngilizce1->trigger();
    EXPECT_EQ(nav().windowTitle(), caption);
  }
}

TEST_F(LanguageSwitch, EachCommandPutsItsColumnOnEveryWindowAndStoresTheChoice) {
  nav().Dilngilizce1->trigger();
  EXPECT_EQ(nav().language().missingTargets(), QStringList());
  // With both arguments false there is no other column to fall back on, so this call needs an
  // English text in every row.
  expectColumn(false, false);
  EXPECT_FALSE(nav().state.LanguageTurkish);
  // lLanguage is 1 after either command; TR tells which one was chosen, 0 for English and 1 for
  // Turkish.
  EXPECT_EQ(stored("lLanguage"), "1");
  EXPECT_EQ(stored("TR"), "0");

  nav().DilTurke1->trigger();
  EXPECT_EQ(nav().language().missingTargets(), QStringList());
  expectColumn(true, false);
  EXPECT_TRUE(nav().state.LanguageTurkish);
  EXPECT_EQ(stored("TR"), "1");
  EXPECT_EQ(nav().File1->text(), "Dosya");
  EXPECT_EQ(nav().windowTitle(), "Sovrana");

  nav().Dilngilizce1->trigger();
  // Coming from Turkish, a row without an English text would be expected to keep its Turkish one.
  expectColumn(false, true);
  EXPECT_EQ(stored("TR"), "0");
}

TEST_F(LanguageSwitch, TheMenusSeparatorsStayBareLinesInBothLanguages) {
  for (QAction *choice : {nav().Dilngilizce1, nav().DilTurke1}) {
    choice->trigger();
    for (const char *name : {"N4", "N6", "N7", "N8"}) {
      const auto *separator = nav().findChild<QAction *>(QString::fromLatin1(name));
      ASSERT_NE(separator, nullptr) << name;
      EXPECT_TRUE(separator->isSeparator()) << name;
      // The text must stay empty, because some styles draw a separator that has text as a section
      // heading instead of a line.
      EXPECT_EQ(separator->text(), QString()) << name << " after " << choice->text().toStdString();
    }
  }
}

// The language table gives no Turkish for the grid controls of the main
// window's bottom panel, nor for the windows outside its ten: they read in
// English in both languages.
TEST_F(LanguageSwitch, TextsTheTableLeavesOutReadInEnglishInTurkishToo) {
  nav().DilTurke1->trigger();
  const auto labelOf = [&](const QWidget *edit) {
    for (const QLabel *label : nav().findChildren<QLabel *>())
      if (label->buddy() == edit) return label->text();
    return QString();
  };
  EXPECT_EQ(labelOf(nav().eGridSize), "Grid Size");
  EXPECT_EQ(nav().cGrid->text(), "Grid");
  const SovranaWindows &w = *windows;
  const std::pair<const QWidget *, const char *> captions[] = {{w.fCanvas, "Echogram"},
                                                               {w.fFall, "Waterfall"},
                                                               {w.fLatency, "Latency"},
                                                               {w.FMsg, "Message Window"}};
  for (const auto &[window, caption] : captions)
    EXPECT_EQ(window->windowTitle(), caption);
}

// Qt's own texts (the buttons of every message box, the file and colour
// dialogs) read in the language chosen, from Qt's translations as the
// system installs them; captions the language table keeps are the table's.
TEST_F(LanguageSwitch, QtsOwnTextsOfBoxesAndDialogsFollowTheLanguage) {
  if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_tr.qm"))
    GTEST_SKIP() << "Qt's Turkish translation is not installed (Debian: qt6-translations-l10n)";
  // Drops the mnemonic marks, so "&Yes" compares as "Yes" wherever the platform or translation
  // puts the ampersand.
  const auto plain = [](QString text) { return text.remove('&'); };
  // What a box and each dialog shows now, made as the program makes them.
  const auto qtTexts = [&] {
    // The box and dialogs are made anew at each call, since their buttons take their texts when
    // they are created.
    QStringList texts;
    QMessageBox box(QMessageBox::Question, "Sovrana", "?",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
      texts << plain(box.button(button)->text());
    QFileDialog files;
    // Only Qt's own dialog has button widgets that findChildren can reach; a native one would add
    // nothing to the list.
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    QColorDialog colours;
    colours.setOption(QColorDialog::DontUseNativeDialog, true);
    for (QDialog *dialog : std::initializer_list<QDialog *>{&files, &colours})
      for (const QDialogButtonBox *buttons : dialog->findChildren<QDialogButtonBox *>())
        for (const QAbstractButton *button : buttons->buttons())
          texts << plain(button->text());
    return texts.join(", ").toStdString();
  };
  // Four buttons from the message box, then two from the file dialog and two from the colour
  // dialog, in the order qtTexts collects them.
  const std::string english = "Yes, No, OK, Cancel, Open, Cancel, OK, Cancel";
  const std::string turkish = "Evet, Hayır, Tamam, İptal, Aç, İptal, Tamam, İptal";
  nav().Dilngilizce1->trigger();
  EXPECT_EQ(qtTexts(), english);
  nav().DilTurke1->trigger();
  EXPECT_EQ(qtTexts(), turkish);
  EXPECT_EQ(nav().OpenDialog1Title, "Dosya Aç") << "the table's own title";
  nav().Dilngilizce1->trigger();
  EXPECT_EQ(qtTexts(), english);
}

TEST_F(LanguageSwitch, EachChoiceTogglesOnlyItsOwnItemsCheckMark) {
  nav().DilTurke1->trigger();
  nav().Dilngilizce1->trigger();
  // Both marks are set although English is shown: a command flips its own mark and leaves the
  // other alone, so the marks do not tell the language in use. The next Turkish command clears its
  // mark while switching to Turkish.
  EXPECT_TRUE(nav().DilTurke1->isChecked());
  EXPECT_TRUE(nav().Dilngilizce1->isChecked());
  nav().DilTurke1->trigger();
  EXPECT_FALSE(nav().DilTurke1->isChecked());
  EXPECT_TRUE(nav().Dilngilizce1->isChecked());
  // Turkish while Turkish is shown: the same texts, both keys written
  // again, the mark taken away.
  nav().DilTurke1->trigger();
  ASSERT_TRUE(settings().writeString("LANGUAGE", "lLanguage", "0"));
  ASSERT_TRUE(settings().writeString("LANGUAGE", "TR", "0"));
  nav().DilTurke1->trigger();
  expectColumn(true, false);
  EXPECT_FALSE(nav().DilTurke1->isChecked());
  EXPECT_EQ(stored("lLanguage"), "1");
  EXPECT_EQ(stored("TR"), "1");
}

TEST_F(LanguageSwitch, TheShowStepReplaysTheStoredChoice) {
  struct Case {
    const char *settings;  // the LANGUAGE section; null: no settings file
    bool turkish, english; // the column applied
    const char *storedAfter;
  };
  // Without a file, or with TR at 1, Turkish is applied even where lLanguage is missing. With TR
  // at 0, English is applied only in the row where lLanguage is 1. In the last two rows no column
  // is applied and the keys stay as they were, so the missing lLanguage is not added.
  const Case cases[] = {
      {nullptr, true, false, "lLanguage=1 TR=1"},
      {"TR=1\n", true, false, "lLanguage=1 TR=1"},
      {"lLanguage=1\nTR=0\n", false, true, "lLanguage=1 TR=0"},
      {"lLanguage=0\nTR=0\n", false, false, "lLanguage=0 TR=0"},
      {"TR=0\n", false, false, "lLanguage=<missing> TR=0"},
  };
  for (const Case &c : cases) {
    // The old run ends before its settings file is replaced. Left to start(), it would end after
    // the new file is in place, and anything it wrote on the way out would land in this case's
    // settings.
    program.reset();
    std::filesystem::remove(settingsPath());
    if (c.settings) std::ofstream(settingsPath()) << "[LANGUAGE]\n" << c.settings;
    start();
    nav().show();
    SCOPED_TRACE(c.settings ? c.settings : "no settings file");
    EXPECT_EQ(nav().state.LanguageTurkish, c.turkish);
    EXPECT_EQ(nav().DilTurke1->isChecked(), c.turkish);
    EXPECT_EQ(nav().Dilngilizce1->isChecked(), c.english);
    EXPECT_EQ(nav().lLanguage->isEnabled(), c.turkish || c.english);
    EXPECT_EQ(nav().File1->text(), c.turkish ? "Dosya" : "File");
    // This title separates English applied from no column applied, which "File" above cannot do:
    // the window is built with "Navigation Setings" and the English column puts "Navigation
    // Settings".
    EXPECT_EQ(program->windows().Navset->windowTitle(), c.turkish   ? "Navigasyon Ayarları"
                                                        : c.english ? "Navigation Settings"
                                                                    : "Navigation Setings");
    EXPECT_EQ("lLanguage=" + stored("lLanguage") + " TR=" + stored("TR"), c.storedAfter);
    if (c.turkish || c.english) {
      EXPECT_EQ(nav().windowTitle(), "Sovrana");
    }
  }
}

} // namespace
} // namespace sovrana

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "framework/settings/debug_log.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/file_dialogs.h"
#include "framework/text/file_names.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/dialogs/window_place.h"
#include "framework/notify_event.h"

namespace plenvu {
namespace {

// Runs the real form's modal loop and presses a key once it is up.
int ExecWithKey(TMessageForm& form, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTimer::singleShot(0, &form, [&form, key, mods] { QTest::keyClick(&form, Qt::Key(key), mods); });
  return form.exec();
}

TEST(MessageDialog, KeysAndCloseBox) {
  CursorSnap() = false;
  struct {
    unsigned buttons;
    int key;  // 0: the close box
    int expected;
  } cases[] = {
      {mbOK, Qt::Key_Return, mrOk},       {mbOK, Qt::Key_Escape, mrOk},
      {mbYes | mbNo, Qt::Key_Return, mrYes}, {mbYes | mbNo, Qt::Key_Escape, mrNo},
      {mbOK | mbCancel, Qt::Key_Escape, mrCancel}, {mbYes | mbNo, 0, mrCancel},
      {mbRetry | mbAbort, Qt::Key_Return, mrRetry},
  };
  for (auto& c : cases) {
    auto form = BuildMessageForm("Tekst", TMsgDlgType::mtConfirmation, c.buttons);
    int result;
    if (c.key) {
      result = ExecWithKey(*form, c.key);
    } else {
      QTimer::singleShot(0, form.get(), [&] { form->close(); });
      result = form->exec();
    }
    EXPECT_EQ(result, c.expected) << c.buttons << " key " << c.key;
  }
}

TEST(MessageDialog, CaptionsButtonsAndCopy) {
  auto form = BuildMessageForm("Ala ma kota", TMsgDlgType::mtError, mbYes | mbNo | mbCancel);
  EXPECT_EQ(form->windowTitle().toStdString(), "Błąd");
  QStringList captions;
  for (QPushButton* b : form->findChildren<QPushButton*>()) captions << b->text();
  EXPECT_EQ(captions.join(","), "&Tak,&Nie,Anuluj");
  const std::string line = std::string(27, '-') + "\r\n";
  EXPECT_EQ(form->ClipboardText(), line + "Błąd\r\n" + line + "Ala ma kota\r\n" + line + "Tak   Nie   Anuluj   \r\n" + line);

  QApplication::clipboard()->setText("before");
  QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before");
  QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), form->ClipboardText());
}

TEST(MessageDialog, TypedCharactersSkipEnterAndEsc) {
  CursorSnap() = false;
  // Keys go where the user's keys go: to whichever widget of the open dialog has the focus.
  const auto typeInto = [](TMessageForm& form, const QString& text, int closingKey) {
    QTimer::singleShot(0, &form, [&form, text, closingKey] {
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
      QTest::keyClicks(target, text);
      QTest::keyClick(target, Qt::Key(closingKey));
    });
    return form.exec();
  };
  struct {
    int closingKey;
    int expected;
  } cases[] = {{Qt::Key_Return, mrOk}, {Qt::Key_Enter, mrOk}, {Qt::Key_Escape, mrCancel}};
  for (const auto& c : cases) {
    auto form = BuildMessageForm("x", TMsgDlgType::mtInformation, mbOK | mbCancel);
    EXPECT_EQ(typeInto(*form, "ab1", c.closingKey), c.expected) << c.closingKey;
    EXPECT_EQ(form->TypedChars, "ab1") << c.closingKey;
  }
  // Enter and Esc between other characters are skipped too; the dialog stays open when no button takes them.
  auto help = BuildMessageForm("x", TMsgDlgType::mtInformation, mbHelp);
  QTest::keyClicks(help.get(), "a");
  QTest::keyClick(help.get(), Qt::Key_Return);
  QTest::keyClick(help.get(), Qt::Key_Escape);
  QTest::keyClicks(help.get(), "b");
  EXPECT_EQ(help->TypedChars, "ab");
}

// The underlined letter of a button answers alone, as the captions promise;
// with Ctrl or Alt held it does not, and other letters are only collected.
TEST(MessageDialog, UnderlinedLetterAnswers) {
  CursorSnap() = false;
  struct {
    unsigned buttons;
    QString keys;
    Qt::KeyboardModifiers modifiers;
    int expected;  // -1: still open
  } cases[] = {
      {mbYes | mbNo, "n", Qt::NoModifier, mrNo},
      {mbYes | mbNo, "T", Qt::ShiftModifier, mrYes},
      {mbYes | mbNo | mbYesToAll | mbNoToAll, "s", Qt::NoModifier, mrYesToAll},
      {mbYes | mbNo | mbYesToAll | mbNoToAll, "e", Qt::NoModifier, mrNoToAll},
      {mbAbort | mbRetry | mbIgnore, "i", Qt::NoModifier, mrIgnore},
      {mbYes | mbNo, "n", Qt::ControlModifier, -1},
      {mbYes | mbNo, "xq", Qt::NoModifier, -1},
  };
  for (const auto& c : cases) {
    auto form = BuildMessageForm("Zamknąć?", TMsgDlgType::mtConfirmation, c.buttons);
    int result = -1;
    QObject::connect(form.get(), &QDialog::finished, [&result](int r) { result = r; });
    form->open();
    for (QChar k : c.keys) QTest::keyClick(form.get(), k.toLatin1(), c.modifiers);
    EXPECT_EQ(result, c.expected) << c.keys.toStdString() << " " << c.buttons;
    form->close();
  }
}

TEST(MessageDialog, LongTextWrapsAndALongWordWidensTheText) {
  const int half = QApplication::primaryScreen()->geometry().width() / 2;
  const int line = QFontMetrics(BuildMessageForm("a", TMsgDlgType::mtCustom, mbOK)->Message->font()).height();
  auto narrow = BuildMessageForm("a b", TMsgDlgType::mtCustom, mbOK);
  EXPECT_EQ(narrow->Message->height(), line);

  // Many short words: wrapped within half the screen's width, on several lines.
  std::string words;
  for (int i = 0; i < 200; ++i) words += "słowo ";
  auto wrapped = BuildMessageForm(words, TMsgDlgType::mtWarning, mbOK);
  EXPECT_EQ(wrapped->windowTitle().toStdString(), "Uwaga");
  EXPECT_LE(wrapped->Message->width(), half);
  EXPECT_GT(wrapped->Message->width(), half / 2);
  EXPECT_GE(wrapped->Message->height(), 4 * line);

  // One word longer than half the screen is not broken: the text is as wide as the word, and the next
  // word goes to a line of its own.
  const std::string longWord(400, 'W');
  auto wide = BuildMessageForm(longWord + " b", TMsgDlgType::mtCustom, mbOK);
  const int wordWidth = QFontMetrics(wide->Message->font()).horizontalAdvance(QString::fromStdString(longWord));
  ASSERT_GT(wordWidth, half);
  EXPECT_GE(wide->Message->width(), wordWidth);
  EXPECT_EQ(wide->Message->height(), 2 * line);
  EXPECT_GT(wide->width(), wordWidth);
  EXPECT_GT(wide->width(), narrow->width());
}

TEST(MessageDialog, WrappersThroughTheService) {
  ScopedScriptedDialogs script;
  script->PushPress("Nie");
  EXPECT_FALSE(AskYesNo("Na pewno?"));
  script->PushPress("Tak");
  EXPECT_TRUE(AskYesNo("Na pewno?"));
  script->PushPress("OK");
  EXPECT_THROW(WarnAndAbort("Nie da się"), AbortCommand);
  EXPECT_THROW(BeepAndAbort(), AbortCommand);
  script->PushPress("OK");
  ShowFormatted({"1", "a"});
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Pytanie", "Pytanie", "Uwaga", "Informacja"}));
  EXPECT_EQ(script->Texts().back(), "1, a");
  EXPECT_EQ(script->Unanswered(), 0);
}

// An event's handler short of memory gets the program's own Polish message,
// once: what fails while that box is up (its loop repaints the windows, and
// short of memory they fail too) is only logged.
TEST(GuardEvent, OutOfMemoryIsOnePolishMessage) {
  ScopedScriptedDialogs script;
  FullLogFlag() = true;
  script->Push([](QDialog& box) {
    GuardEvent([] { throw std::bad_alloc(); });
    GuardEvent([] { throw std::runtime_error("repaint"); });
    box.accept();
    return box.result();
  });
  GuardEvent([] { throw std::bad_alloc(); });
  FullLogFlag() = false;
  EXPECT_EQ(script->Titles(), std::vector<std::string>{"Błąd"});
  EXPECT_EQ(script->Texts().back(), kCommandOutOfMemory);
  const std::vector<std::string>& log = FullLogLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_NE(log[0].find("repaint"), std::string::npos);
  EXPECT_NE(log[1].find("Za mało pamięci"), std::string::npos);
  // Once the box is closed, the next failure has a box of its own.
  script->PushPress("OK");
  GuardEvent([] { throw std::length_error("vector::_M_default_append"); });
  EXPECT_EQ(script->Titles().size(), 2u);
  EXPECT_EQ(script->Texts().back(), kCommandOutOfMemory);
  EXPECT_EQ(script->Unanswered(), 0);
}

// A drag is one command: whichever of its events runs short of memory, the
// state from before the press comes back, the message comes once, the moves
// after the failure are not delivered and the release is (and is taken back
// too); a press whose release went to the box ends at the next hover.
TEST(GuardGestureEvent, ADragShortOfMemoryIsTakenBackWholeAndSaidOnce) {
  ScopedScriptedDialogs script;
  int value = 0;
  bool released = false;
  KeepCommandState keep([&value] { return [&value, was = value] { value = was; }; });
  const auto event = [&](GestureStep step, int to, bool fail = false) {
    GuardGestureEvent(step, [&] {
      value = to;
      if (step == GestureStep::Release) released = true;
      if (fail) throw std::bad_alloc();
    });
  };
  const struct {
    const char* what;
    int failingMove;  // 0: the press fails
  } cases[] = {{"the press", 0}, {"the first move", 1}, {"a later move", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t shown = script->Titles().size();
    value = 7;
    released = false;
    script->PushPress("OK");
    event(GestureStep::Press, 10, c.failingMove == 0);
    for (int move = 1; move <= 4; ++move) {
      const int before = value;
      event(GestureStep::Move, 10 + move, move == c.failingMove);
      if (move > c.failingMove) {
        EXPECT_EQ(value, before) << "move " << move << " was delivered";
      }
    }
    event(GestureStep::Release, 20);
    EXPECT_TRUE(released);
    EXPECT_EQ(value, 7);
    ASSERT_EQ(script->Titles().size(), shown + 1);
    EXPECT_EQ(script->Texts().back(), kCommandOutOfMemory);
  }
  // The next drag keeps what it does and says nothing.
  event(GestureStep::Press, 1);
  event(GestureStep::Move, 2);
  event(GestureStep::Release, 3);
  EXPECT_EQ(value, 3);
  // A press that failed and whose release never came: the next hover ends
  // its drag, and the following one is a command of its own.
  script->PushPress("OK");
  event(GestureStep::Press, 4, true);
  EXPECT_EQ(value, 3);
  event(GestureStep::Idle, 3);
  event(GestureStep::Press, 5);
  event(GestureStep::Move, 6);
  event(GestureStep::Release, 8);
  EXPECT_EQ(value, 8);
  EXPECT_EQ(script->Titles().size(), 4u);
  EXPECT_EQ(script->Unanswered(), 0);
}

TEST(ShowError, LogsKeepsAndShows) {
  ScopedScriptedDialogs script;
  script->PushPress("OK");
  ShowError("Plik \"x\" nie istnieje");
  EXPECT_EQ(LastError(), "Plik \"x\" nie istnieje");
  EXPECT_EQ(script->Titles().at(0), "Błąd");
  EXPECT_THROW(ShowError("raised", true), std::runtime_error);
  EXPECT_EQ(script->Titles().size(), 1u);
}

TEST(FileDialogs, FilterRules) {
  const std::string photos = "Pliki jpg, tiff, png|*.JPG;*.JPEG;*.TIF;*.TIFF;*.PNG";
  EXPECT_EQ(ApplyDefaultExtension("/tmp/scan", photos), "/tmp/scan.JPG");
  EXPECT_EQ(ApplyDefaultExtension("/tmp/scan.", photos), "/tmp/scan.JPG");
  EXPECT_EQ(ApplyDefaultExtension("/tmp/scan.tif", photos), "/tmp/scan.tif");
  const std::string save = "Pliki jpg, jpeg|*.jpg;*.jpeg;|Pliki tif, tiff|*.tif;*.tiff|Pliki png|*.png";
  EXPECT_EQ(FilterIndexFor(save, "/a/b.TIFF"), 2);
  EXPECT_EQ(FilterIndexFor(save, "/a/b.png"), 3);
  EXPECT_EQ(FilterIndexFor(save, "/a/b.bmp"), 0);
  EXPECT_EQ(FilterIndexFor("*.qzm", "m.QZM"), 1);
  EXPECT_EQ(FilterIndexFor("", "m.QZM"), 0);
  EXPECT_EQ(FilterEntryExtension(save, 3), ".png");
}

// Qt shows a filter as "description (patterns)": a description that already
// names its patterns must not show them a second time.
TEST(FileDialogs, QtFilterTextsShowThePatternsOnce) {
  struct Case {
    std::string filter, qt;
  } cases[] = {
      {"Pliki Excel (*.xlsx)|*.xlsx|Pliki Excel (*xls)|*.xls",
       "Pliki Excel (*.xlsx *.XLSX);;Pliki Excel (*.xls *.XLS)"},
      {"Pliki tekstowe (*.txt)|*.txt", "Pliki tekstowe (*.txt *.TXT)"},
      {"Pliki stron internetowych (*.html)|*.HTM;*.html", "Pliki stron internetowych (*.htm *.HTM *.html *.HTML)"},
      {"Pliki png|*.png", "Pliki png (*.png *.PNG)"},
      {"Makro (wersja 2)|*.qzm", "Makro (wersja 2) (*.qzm *.QZM)"},  // not a pattern list: kept
      {"*.qzm", "*.qzm"},
  };
  for (const Case& c : cases) EXPECT_EQ(QtNameFilters(c.filter), c.qt) << c.filter;
}

TEST(FileDialogs, ScriptedOpenAndSave) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("plenvu-fd-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ScopedScriptedDialogs script;
  script->PushFile((dir / "scan").string());
  EXPECT_EQ(OpenFileDialog("Pliki jpg, tiff, png|*.JPG;*.PNG", "", "Wskaż plik"), (dir / "scan.JPG").string());
  // The file there writes the extension in lower case: that file is the one meant.
  std::ofstream((dir / "scan.jpg").string()) << "x";
  script->PushFile((dir / "scan").string());
  EXPECT_EQ(OpenFileDialog("Pliki jpg, tiff, png|*.JPG;*.PNG", "", "Wskaż plik"), (dir / "scan.jpg").string());
  script->PushFile("");
  EXPECT_EQ(OpenFileDialog("Pliki|*.JPG", "", "Wskaż plik"), "");
  EXPECT_EQ(script->Titles().at(0), "Wskaż plik");

  // Saving over an existing file asks first; "Nie" returns to the dialog.
  std::ofstream((dir / "out.png").string()) << "x";
  script->PushFile((dir / "out.png").string());
  script->PushPress("Nie");
  script->PushFile((dir / "new").string());
  EXPECT_EQ(SaveFileDialog("Pliki png|*.png", (dir / "out.png").string()), (dir / "new.png").string());
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Wskaż plik", "Wskaż plik", "Wskaż plik", "Zapisz jako",
                                                        "Pytanie", "Zapisz jako"}));
  fs::remove_all(dir);
}

// The overwrite question defaults to "Nie": Enter alone, as Esc, goes back to
// the file dialog; only "Tak" ("T" or its button) replaces the file.
TEST(FileDialogs, EnterAloneNeverReplacesAFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("plenvu-replace-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string photo = (dir / "DSCN0010.jpg").string();
  std::ofstream(photo) << "photo";
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool replaces;
  } cases[] = {
      {Qt::Key_Return, Qt::NoModifier, false},
      {Qt::Key_Enter, Qt::KeypadModifier, false},
      {Qt::Key_Escape, Qt::NoModifier, false},
      {Qt::Key_T, Qt::ShiftModifier, true},
      {Qt::Key_T, Qt::NoModifier, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    ScopedScriptedDialogs script;
    script->Push([](QDialog& d) {  // Enter on the proposed name: the photo itself
      d.accept();
      return d.result();
    });
    std::string pointed;
    script->Push([&](QDialog& d) {
      auto& question = dynamic_cast<TMessageForm&>(d);
      pointed = question.DefaultButton() ? question.DefaultButton()->text().toStdString() : "";
      QTest::keyClick(&d, c.key, c.modifiers);
      return d.result();
    });
    script->PushFile("");  // back in the file dialog: cancelled
    EXPECT_EQ(SaveFileDialog("Pliki jpg|*.jpg", photo), c.replaces ? photo : "");
    EXPECT_EQ(pointed, "&Nie");
    EXPECT_EQ(script->Titles().at(1), "Pytanie");
    EXPECT_EQ(script->Texts().at(1), "Plik DSCN0010.jpg już istnieje.\nCzy chcesz go zastąpić?");
    EXPECT_EQ(script->Pending(), c.replaces ? 1u : 0u);
  }
  fs::remove_all(dir);
}

// File names are bytes: one in code page 1250, one with double quotes and one
// that looks like an option come back from the dialogs exactly, whether the
// user takes the proposed name or picks the file.
TEST(FileDialogs, NamesComeBackAsTheirBytes) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("plenvu-names-" + std::to_string(::getpid()));
  fs::create_directories(dir / "wakacje\xEA");
  const std::string filter = "Pliki jpg, jpeg|*.jpg;*.jpeg;|Pliki png|*.png";
  const auto accept_as_shown = [](QDialog& d) {
    d.accept();
    return d.result();
  };
  const std::string names[] = {"zdj\xEA" "cie.jpg", "Wakacje \"Mazury\" 2024.jpg", "-reverse",
                               "\xC5\x81\xC3\xB3" "d\xC5\xBA.jpg", "wakacje\xEA/a.jpg"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = (dir / name).string();
    std::ofstream(path) << "photo";
    ScopedScriptedDialogs script;
    script->Push(accept_as_shown);
    script->PushPress("Tak");  // it is there: replace it
    EXPECT_EQ(SaveFileDialog(filter, path), path);
    script->PushFile(path);
    script->PushPress("Tak");
    EXPECT_EQ(SaveFileDialog(filter, path), path);
    script->PushFile(path);
    EXPECT_EQ(OpenFileDialog(filter, "", "Wskaż plik"), path);
    script->Push(accept_as_shown);
    EXPECT_EQ(OpenFileDialog(filter, path, "Wskaż plik"), path);
    // A new name beside it, as the scaled copy is proposed.
    const std::string scaled = path + "_1600.jpg";
    script->Push(accept_as_shown);
    EXPECT_EQ(SaveFileDialog(filter, scaled), scaled);
    EXPECT_EQ(script->Unanswered(), 0);
  }
  fs::remove_all(dir);
}

TEST(DebugLog, LinesAndLongTexts) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("plenvu-log-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string saved = LogBasePath();
  SetLogBasePath((dir / "plenvu.log").string());
  // The limit counts characters: 1024 Polish letters (2048 bytes) are one line.
  std::string polish;
  for (int i = 0; i < 1024; ++i) polish += "ą";
  DebugLogWrite(std::string(1024, 'a'));
  DebugLogWrite(polish);
  DebugLogWrite(std::string(1025, 'b'));
  DebugLogWrite(polish + "ą");
  DebugLogWrite("");
  const std::string month = MonthLogPath(Now());
  EXPECT_EQ(ExtractFileName(month).size(), std::string("plenvu2026-12.log").size());
  std::ifstream in(month, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content.size(), 2 * (19 + 2 + 2u) + 1024 + 2048);  // stamp, two blanks, text, CR LF
  EXPECT_EQ(content.substr(19, 2), "  ");
  EXPECT_NE(content.find("  " + polish + "\r\n"), std::string::npos);
  int files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 3);  // the two long texts went to files of their own
  SetLogBasePath(saved);
  fs::remove_all(dir);
}

TEST(FileHelpers, FindFilesAndNames) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("plenvu-ff-" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub.qzm");
  for (const char* n : {"b.txt", "a.QZM", "c.qzm"}) std::ofstream((dir / n).string()) << "x";
  const StringList found = FindFiles(dir.string(), "*.QZM;*.TXT");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(ExtractFileName(found[0]), "a.QZM");
  EXPECT_EQ(ExtractFileName(found[1]), "c.qzm");
  EXPECT_EQ(ExtractFileName(found[2]), "b.txt");
  EXPECT_TRUE(FindFiles((dir / "none").string(), "*").empty());
  EXPECT_EQ(FileNameWithoutExt("/x/photo.final.jpg"), "photo.final");
  fs::permissions(dir / "b.txt", fs::perms::owner_read);
  EXPECT_TRUE(SafeDeleteFile((dir / "b.txt").string()));
  EXPECT_TRUE(SafeDeleteFile((dir / "b.txt").string()));
  EXPECT_EQ(UniqueId().size(), 12u);
  fs::remove_all(dir);
}

// A window centred over another, but never partly off the available area.
TEST(WindowPlace, CentredInsideTheArea) {
  const QRect area(0, 0, 1920, 1050);  // a screen less a panel at the bottom
  struct {
    QSize size;
    QRect over;
    QPoint expected;
  } cases[] = {
      {{300, 260}, {400, 200, 900, 600}, {700, 370}},     // whole over its owner
      {{301, 261}, {400, 200, 900, 600}, {699, 369}},     // halves toward zero
      {{300, 260}, {700, 900, 900, 600}, {1000, 790}},    // owner half below: up to the area's foot
      {{300, 260}, {-800, -500, 900, 600}, {0, 0}},       // owner off the top left
      {{300, 260}, {1700, 100, 900, 600}, {1620, 270}},   // owner past the right edge
      {{2000, 1200}, {400, 200, 900, 600}, {0, 0}},       // larger than the area: its top left shows
  };
  for (auto& c : cases)
    EXPECT_EQ(CentredInside(c.size, c.over, area), c.expected) << c.over.x() << "," << c.over.y();
}

}  // namespace
}  // namespace plenvu

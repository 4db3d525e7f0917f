#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/macros/macro_files.h"
#include "framework/controls/props_check_box.h"
#include "framework/controls/setter.h"
#include "framework/text/file_names.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/text/text_utils.h"
#include "tests/editor/macros/macro_fixture.h"
#include "tests/support/allocation_probe.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;

TEST(MacroFiles, FolderAndExportName) {
  using Folders = std::vector<std::string>;
  EXPECT_EQ(MacroMenuFolders("/home/u/.local/share/p/", "/opt/p/"), (Folders{"/home/u/.local/share/p/", "/opt/p/"}));
  EXPECT_EQ(MacroMenuFolders("/opt/p/", "/opt/p/"), (Folders{"/opt/p/"}));
  EXPECT_EQ(MacroMenuFolders("", "/opt/p/"), (Folders{"/opt/p/"}));
  const std::pair<const char*, const char*> names[] = {
      {"/a/b.txt", "/a/b.qzm"}, {"/a/b", "/a/b.qzm"}, {"/a/b.QZM", "/a/b.QZM"}, {"/a/b.Qzm", "/a/b.Qzm"},
      {"/a.d/c", "/a.d/c.qzm"}, {"/a/b.c.d", "/a/b.c.qzm"},
  };
  for (const auto& [chosen, written] : names) EXPECT_EQ(MacroExportPath(chosen), written) << chosen;
}

class MacroFileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plenvu-qzm-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "d.qzm");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(MacroFileIo, ListsQzmInAnyCaseAndReadsOldFiles) {
  StringToFile("B=1;", Path("b.qzm"));
  StringToFile("B=2;", Path("A.QZM"));
  StringToFile("B=3;", Path("c.txt"));
  const auto files = ListMacroFiles(dir_.string());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(ExtractFileName(files[0]), "A.QZM");
  EXPECT_EQ(ExtractFileName(files[1]), "b.qzm");

  // Code page 1250 with the degree sign and line ends typed by hand.
  StringToFile(" R:1.5\xB0;\r\nB=120;\r\n", Path("old.qzm"));
  EXPECT_EQ(ReadMacroFile(Path("old.qzm")), " R:1.5\u00B0;B=120;");
  WriteMacroFile(" R:-2.0\u00B0;G=60;", Path("new.qzm"));
  EXPECT_EQ(FileToString(Path("new.qzm")), " R:-2.0\xB0;G=60;");
  EXPECT_EQ(ReadMacroFile(Path("new.qzm")), " R:-2.0\u00B0;G=60;");

  StringToFile(std::string(kMaxMacroFileSize + 1, 'B'), Path("big.qzm"));
  EXPECT_THROW(ReadMacroFile(Path("big.qzm")), std::runtime_error);
  EXPECT_THROW(ReadMacroFile(Path("missing.qzm")), std::runtime_error);
}

// A writer for a FIFO: its open waits for a reader, and whoever opens the FIFO
// to read gets `text`. The destructor lets it go by opening the FIFO itself.
class FifoWriter {
 public:
  FifoWriter(std::string path, std::string text) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0644) != 0) throw std::runtime_error("mkfifo");
    thread_ = std::thread([this, text] {
      const int fd = ::open(path_.c_str(), O_WRONLY);
      if (fd >= 0) {
        (void)!::write(fd, text.data(), text.size());
        ::close(fd);
      }
    });
  }
  ~FifoWriter() {
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_.join();
    if (reader >= 0) ::close(reader);
  }

 private:
  std::string path_;
  std::thread thread_;
};

// Only plain files count as macro files: a FIFO would hold start-up until some
// other program wrote to it, a link to /dev/zero would be read until memory ran out.
TEST_F(MacroFileIo, OnlyPlainFilesAreListedAndRead) {
  StringToFile("B=1;", Path("plain.qzm"));
  fs::create_symlink(Path("plain.qzm"), Path("link.qzm"));
  fs::create_symlink("/dev/zero", Path("zero.qzm"));
  FifoWriter fifo(Path("fifo.qzm"), "B=2;");
  std::vector<std::string> names;
  for (const std::string& f : ListMacroFiles(dir_.string())) names.push_back(ExtractFileName(f));
  EXPECT_EQ(names, (std::vector<std::string>{"link.qzm", "plain.qzm"}));
  EXPECT_EQ(ReadMacroFile(Path("link.qzm")), "B=1;");
  for (const char* name : {"fifo.qzm", "zero.qzm", "d.qzm"}) {
    // Reading what is not a file stops at once; a bound on memory shows a reader that does not.
    test::AllocationProbe probe(8 << 20, 0);
    try {
      ReadMacroFile(Path(name));
      ADD_FAILURE() << name;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
    }
  }
}

std::vector<std::string> Captions(const QMenu& menu) {
  std::vector<std::string> out;
  for (const QAction* a : menu.actions()) out.push_back(a->text().toStdString() + (a->isChecked() ? "*" : ""));
  return out;
}

using Names = std::vector<std::string>;

TEST_F(MacroWindow, StartUpPassesOverAFifoNamedLikeAMacro) {
  Settings().SetValue("_Z", "B=120;");
  StringToFile("C=5;", folder_ + "a.qzm");
  FifoWriter fifo(folder_ + "b.qzm", "B=120;");
  Open();
  EXPECT_EQ(Captions(*Tool().pmLabelRcv), (Names{"a"}));
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] __nie zapisane makro__");
}

TEST_F(MacroWindow, StartUpListsTheFilesAndMarksTheFirstHoldingTheMacro) {
  Settings().SetValue("_Z", "B=120;");
  StringToFile("B=120;", folder_ + "a.qzm");
  StringToFile("B=120;", folder_ + "b.QZM");
  StringToFile("C=5;", folder_ + "c.qzm");
  StringToFile("\x01\xFF junk \0", folder_ + "d&e.qzm");
  Open();
  EXPECT_EQ(Captions(*Tool().pmLabelRcv), (Names{"a*", "b", "c", "d&&e"}));
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] a");
}

TEST_F(MacroWindow, StartUpWithoutAMacro) {
  StringToFile("", folder_ + "empty.qzm");
  Open();
  EXPECT_EQ(Captions(*Tool().pmLabelRcv), (Names{"empty"}));
  EXPECT_FALSE(Tool().sbPlay->isEnabled());
  EXPECT_EQ(Tool().PlayGlyph(), 0);
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] ");
}

TEST_F(MacroWindow, ImportMarksOnlyTheLastFileAndStoresItsText) {
  StringToFile("B=120;", folder_ + "One.qzm");
  StringToFile(" R:1.5\xB0;G=60;", folder_ + "two&three.QZM");
  Open();
  QMenu& menu = *Tool().pmLabelRcv;
  Tool().Importujmakro1Click(menu.actions()[0]);
  Tool().Importujmakro1Click(menu.actions()[1]);
  EXPECT_EQ(Captions(menu), (Names{"One", "two&&three*"}));
  EXPECT_EQ(Stored(), " R:1.5\u00B0;G=60;");
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] two&three");
  EXPECT_TRUE(Tool().sbPlay->isEnabled());
  EXPECT_EQ(Tool().sbPlay->toolTip().toStdString(), " R:1.5\u00B0\nG=60\n");
}

// Files unpacked from an archive made on Windows keep their names in code page
// 1250: the menu shows the Polish letters, and importing reads the very file.
TEST_F(MacroWindow, FileNamesInCodePage1250AreShownAndImported) {
  const std::string cp1250 = "\xAF\xF3\xB3ty";  // "Żółty"
  StringToFile("B=120;", folder_ + cp1250 + ".qzm");
  StringToFile(" R:1.5\xB0;G=60;", folder_ + "z\xB3oto.qzm");  // "złoto"
  Settings().SetValue("_Z", "B=120;");
  Open();
  QMenu& menu = *Tool().pmLabelRcv;
  EXPECT_EQ(Captions(menu), (Names{"z\u0142oto", "\u017B\u00F3\u0142ty*"}));
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] \u017B\u00F3\u0142ty");

  Tool().Importujmakro1Click(menu.actions()[0]);
  EXPECT_EQ(Stored(), " R:1.5\u00B0;G=60;");
  EXPECT_EQ(Captions(menu), (Names{"z\u0142oto*", "\u017B\u00F3\u0142ty"}));
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] z\u0142oto");
  Tool().Importujmakro1Click(menu.actions()[1]);
  EXPECT_EQ(Stored(), "B=120;");

  // A file gone from under such a name is named in the warning as the menu showed it.
  fs::remove(folder_ + "z\xB3oto.qzm");
  script_->PushPress("OK");
  EXPECT_THROW(Tool().Importujmakro1Click(menu.actions()[0]), AbortCommand);
  EXPECT_EQ(script_->Texts().back(), "Plik nie istnieje: " + folder_ + "z\u0142oto.qzm");
  EXPECT_EQ(Captions(menu), (Names{"\u017B\u00F3\u0142ty*"}));
}

// A macro typed by hand one pair to a line replays every pair, with or without
// the ";" at the line ends, whatever the line ends are.
TEST_F(MacroWindow, AMacroTypedOnePairToALineReplaysEveryPair) {
  StringToFile("\xEF\xBB\xBF" "B=120\r\nC=250\r\n", folder_ + "crlf.qzm");
  StringToFile("B=130\nS=50\n", folder_ + "lf.qzm");
  CountingForm& form = Open();
  QMenu& menu = *Tool().pmLabelRcv;
  ASSERT_EQ(Captions(menu), (Names{"crlf", "lf"}));
  Tool().Importujmakro1Click(menu.actions()[0]);
  Tool().sbPlayClick();
  EXPECT_EQ(form.findChild<TSetter*>("Setter_B")->Value(), 120);
  EXPECT_EQ(form.findChild<TSetter*>("Setter_C")->Value(), 250);
  Tool().Importujmakro1Click(menu.actions()[1]);
  Tool().sbPlayClick();
  EXPECT_EQ(form.findChild<TSetter*>("Setter_B")->Value(), 130);
  EXPECT_EQ(form.findChild<TSetter*>("Setter_S")->Value(), 50);
  // The stored text lists the file at the next start.
  Open();
  EXPECT_EQ(Captions(*Tool().pmLabelRcv), (Names{"crlf", "lf*"}));
}

TEST_F(MacroWindow, ImportOfADeletedFileRemovesItsItemAndWarns) {
  StringToFile("B=120;", folder_ + "gone.qzm");
  Open();
  fs::remove(folder_ + "gone.qzm");
  script_->PushPress("OK");
  EXPECT_THROW(Tool().Importujmakro1Click(Tool().pmLabelRcv->actions()[0]), AbortCommand);
  EXPECT_TRUE(Tool().pmLabelRcv->actions().isEmpty());
  EXPECT_EQ(script_->Texts().back(), "Plik nie istnieje: " + folder_ + "gone.qzm");
  EXPECT_EQ(Stored(), "");
}

TEST_F(MacroWindow, ImportOfAJunkFileStoresCleanTextThatReplaysHarmlessly) {
  const char junk[] = "\xEF\xBB\xBF\x01=;\xFF\r\nB=\x80;\0;Z";
  StringToFile(std::string(junk, sizeof junk - 1), folder_ + "junk.qzm");
  CountingForm& form = Open();
  Tool().Importujmakro1Click(Tool().pmLabelRcv->actions()[0]);
  EXPECT_EQ(Stored().find_first_of(std::string("\r\n\0", 3)), std::string::npos);
  form.renders = 0;
  Tool().sbPlayClick();
  EXPECT_EQ(form.renders, 1);
}

TEST_F(MacroWindow, ExportWritesQzmAndMarksTheNewItem) {
  StringToFile("B=1;", folder_ + "old.qzm");
  Open();
  Tool().StoreMacro(" R:1.5\u00B0;B=120;");
  script_->PushFile(folder_ + "mine.txt");
  Tool().Eksportujmakro1Click();
  EXPECT_EQ(FileToString(folder_ + "mine.qzm"), " R:1.5\xB0;B=120;");
  EXPECT_FALSE(fs::exists(folder_ + "mine.txt"));
  EXPECT_EQ(Captions(*Tool().pmLabelRcv), (Names{"old", "mine*"}));
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] mine");

  // Exporting again under the same name keeps one item.
  script_->PushFile(folder_ + "mine.qzm");
  script_->PushPress("Tak");  // the dialog's own overwrite question
  Tool().Eksportujmakro1Click();
  EXPECT_EQ(Captions(*Tool().pmLabelRcv), (Names{"old", "mine*"}));

  // A typed extension that hides an existing macro file asks first.
  script_->PushFile(folder_ + "old.txt");
  script_->PushPress("Nie");
  Tool().Eksportujmakro1Click();
  EXPECT_EQ(FileToString(folder_ + "old.qzm"), "B=1;");
  EXPECT_EQ(script_->Unanswered(), 0);
}

// The question for the macro file that a typed name stands for is the save
// dialog's own: Enter alone keeps the file.
TEST_F(MacroWindow, EnterAloneKeepsTheFileATypedNameStandsFor) {
  StringToFile("B=1;", folder_ + "old.qzm");
  Open();
  Tool().StoreMacro("B=120;");
  script_->PushFile(folder_ + "old.txt");
  script_->Push([](QDialog& d) {
    QTest::keyClick(&d, Qt::Key_Return);
    return d.result();
  });
  Tool().Eksportujmakro1Click();
  EXPECT_EQ(script_->Texts().back(), "Plik old.qzm już istnieje.\nCzy chcesz go zastąpić?");
  EXPECT_EQ(FileToString(folder_ + "old.qzm"), "B=1;");
  EXPECT_EQ(script_->Unanswered(), 0);
}

// Macro files from Windows often end in ".QZM": exporting over one, chosen in
// the dialog or named with another extension, replaces that file rather than
// leaving it beside a new ".qzm" of the same name.
TEST_F(MacroWindow, ExportOverAFileEndingInCapitalsReplacesIt) {
  StringToFile("B=1;", folder_ + "old.QZM");
  Open();
  Tool().StoreMacro("B=120;");
  struct Case {
    const char* chosen;
    std::vector<const char*> presses;  // the overwrite questions answered
    const char* content;               // old.QZM afterwards
  } cases[] = {
      {"old.QZM", {"Tak"}, "B=120;"},         // the dialog's own question
      {"old.txt", {"Nie"}, "B=120;"},          // ours, for the file the name stands for: kept
      {"old", {"Tak"}, "C=250;"},
  };
  for (const Case& c : cases) {
    if (std::string_view(c.chosen) == "old") Tool().StoreMacro("C=250;");
    script_->PushFile(folder_ + c.chosen);
    for (const char* press : c.presses) script_->PushPress(press);
    Tool().Eksportujmakro1Click();
    EXPECT_EQ(script_->Unanswered(), 0) << c.chosen;
    EXPECT_EQ(FileToString(folder_ + "old.QZM"), c.content) << c.chosen;
    EXPECT_FALSE(fs::exists(folder_ + "old.qzm")) << c.chosen;
    EXPECT_EQ(Captions(*Tool().pmLabelRcv), (Names{"old*"})) << c.chosen;
  }
}

// What a run leaves for the next: the macro recorded and exported, and the
// "pomiń zielony" box, in the settings file; the next run shows and replays it.
TEST_F(MacroWindow, TheMacroAndTheGreenBoxOutliveARestart) {
  CountingForm& form = Open();
  form.show();
  form.engine.Params.RotationDeg = 1.5f;
  form.findChild<TSetter*>("Setter_B")->SetValue(120);
  QTest::mouseClick(Tool().sbRcv, Qt::LeftButton);
  script_->PushFile(folder_ + "jasno.qzm");
  Tool().Eksportujmakro1->trigger();
  TQelPropsCB& green = *form.findChild<TQelPropsCB*>("sb_b_g");
  QTest::mouseClick(&green, Qt::LeftButton, {}, QPoint(5, 7));
  ASSERT_TRUE(green.Checked());
  form_.reset();
  InstallFinalize();
  const std::string settings = FileToString(Install().settingsPath);
  EXPECT_NE(settings.find("\r_Z= R:1.5\u00B0;B=120;\r"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\rsb_b_g_checked=T\r"), std::string::npos) << settings;
  EXPECT_EQ(FileToString(folder_ + "jasno.qzm"), " R:1.5\xB0;B=120;");

  InstallIn(root_);
  CountingForm& again = Open();
  again.show();
  EXPECT_TRUE(again.findChild<TQelPropsCB*>("sb_b_g")->Checked());
  EXPECT_EQ(Captions(*Tool().pmLabelRcv), (Names{"jasno*"}));
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] jasno");
  ASSERT_TRUE(Tool().sbPlay->isEnabled());
  QTest::mouseClick(Tool().sbPlay, Qt::LeftButton);
  EXPECT_EQ(again.findChild<TSetter*>("Setter_B")->Value(), 120);
  EXPECT_EQ(again.engine.Params.Brightness, 20);
}

// A macro is exported into the user's own folder however the program runs
// (from a build folder that a clean build empties, too); the menu lists that
// folder and, after it, the macro files kept beside the program.
TEST_F(MacroWindow, ExportGoesToTheUsersFolderAndTheMenuAlsoListsTheProgramsFolder) {
  StringToFile("B=110;", (root_ / "bin/stary.qzm").string());
  StringToFile("B=130;", folder_ + "nowy.qzm");
  Settings().SetValue("_Z", "B=110;");
  Open();
  EXPECT_EQ(Captions(*Tool().pmLabelRcv), (Names{"nowy", "stary*"}));
  std::string started;
  script_->Push([&](QDialog& dialog) {
    started = static_cast<QFileDialog&>(dialog).directory().absolutePath().toStdString() + "/";
    return int(QDialog::Rejected);
  });
  Tool().Eksportujmakro1Click();
  EXPECT_EQ(started, folder_);
  Tool().Importujmakro1Click(Tool().pmLabelRcv->actions().at(0));
  EXPECT_EQ(Stored(), "B=130;");
}

TEST_F(MacroWindow, ExportOfNothingOnlyBeeps) {
  Open();
  EXPECT_THROW(Tool().Eksportujmakro1Click(), AbortCommand);
  EXPECT_TRUE(script_->Titles().empty());
}

TEST_F(MacroWindow, ClearKeepsTheFilesAndTheHint) {
  StringToFile("B=120;", folder_ + "keep.qzm");
  Settings().SetValue("_Z", "B=120;");
  Open();
  Tool().Wyczy1Click();
  EXPECT_EQ(Stored(), "");
  EXPECT_FALSE(Tool().sbPlay->isEnabled());
  EXPECT_EQ(Tool().PlayGlyph(), 0);
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] ");
  EXPECT_EQ(Captions(*Tool().pmLabelRcv), (Names{"keep"}));
  EXPECT_EQ(Tool().sbPlay->toolTip().toStdString(), "B=120\n");
  EXPECT_TRUE(fs::exists(folder_ + "keep.qzm"));
}

TEST_F(MacroWindow, LabelClickWithoutFilesOnlyBeeps) {
  Open();
  EXPECT_THROW(Tool().LabelRcvClick(), AbortCommand);
  StringToFile("B=120;", folder_ + "a.qzm");
  Tool().ListMacroMenu();
  EXPECT_NO_THROW(Tool().LabelRcvClick());
  Tool().pmLabelRcv->hide();
}

}  // namespace
}  // namespace plenvu

namespace plenvu {
namespace {

// The macro label shows its whole text inside the tool column: the unsaved
// macro's caption and a long file name alike.
TEST_F(MacroWindow, LabelShowsItsWholeTextInsideTheColumn) {
  CountingForm& f = Open();
  f.show();
  QLabel& label = *Tool().LabelRcv;
  for (const std::string& text : {std::string("[---] __nie zapisane makro__"),
                                  std::string("[---] makro do zdjęć zrobionych pod światło wieczorem")}) {
    label.setText(QString::fromStdString(text));
    QApplication::sendPostedEvents();
    f.layout()->activate();
    f.PanelOutput->layout()->activate();
    const QRect inColumn(label.mapTo(f.PanelGamma, QPoint(0, 0)), label.size());
    EXPECT_TRUE(f.PanelGamma->rect().contains(inColumn)) << text << ": right edge " << inColumn.right();
    const QRect room = label.contentsRect();
    const QRect needed =
        label.fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label.text());
    EXPECT_LE(needed.width(), room.width()) << text;
    EXPECT_LE(needed.height(), room.height()) << text;
  }
}

}  // namespace
}  // namespace plenvu

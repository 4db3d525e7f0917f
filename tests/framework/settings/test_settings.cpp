#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include <unistd.h>

#include "framework/settings/debug_log.h"
#include "framework/settings/install.h"
#include "framework/settings/props.h"
#include "framework/settings/settings_file.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

TEST(TProps, ReadingRules) {
  struct Case {
    const char* text;
    const char* expected;  // SaveToText of the result
  } cases[] = {
      {"a=1\r\nb=x=y\r", "a=1\rb=x=y\r"},     // CR LF pairs and "=" inside values
      {"A=1\ra=2", "A=2\r"},                  // one entry, first spelling, later value
      {"=x\rnothing\r c = v \r", "c= v \r"},  // "=" first and no "=" skipped; names trimmed
      {"a=1\nb=2\n", "a=1\rb=2\r"},           // a lone LF also ends an entry
      {"", ""},
      {"k=\r", "k=\r"},  // empty values are kept
      // Byte-order marks before a name (files joined together, a mark behind line ends) are no part of it.
      {"lang=0415\n\xEF\xBB\xBFresize=800\n", "lang=0415\rresize=800\r"},
      {"\x01\xEF\xBB\xBF \xEF\xBB\xBF\x02G=1\r\xEF\xBB\xBF=z\r", "G=1\r"},
  };
  for (const Case& c : cases) {
    TProps p('\r');
    p.SetText(c.text);
    EXPECT_EQ(p.SaveToText(), c.expected) << c.text;
  }
  EXPECT_EQ([] {
    TProps p('\r');
    p.SetText("\xEF\xBB\xBF\xEF\xBB\xBFresize=800\r");
    return p.GetValue("resize");
  }(), "800");
}

TEST(TProps, LookupAndUpdate) {
  TProps p('\r');
  p.SetText("resize=800\rŻółw=1\r");
  EXPECT_EQ(p.GetValue("RESIZE"), "800");
  EXPECT_EQ(p.GetValue("żÓŁW"), "1");  // Polish letters compare ignoring case
  EXPECT_EQ(p.GetValue("missing"), "");
  EXPECT_FALSE(TextToBool(p.GetValue("missing")));
  p.SetValue("Resize", "");
  EXPECT_EQ(p.SaveToText(), "resize=\rŻółw=1\r");
  p.SetValue("new", "v");
  EXPECT_EQ(p.NameAt(2), "new");
}

TEST(TProps, LineBreaksCannotSplitAnEntry) {
  TProps p('\r');
  p.SetValue("a", "one\rtwo\nthree");
  p.SetValue("bad=name", "x");
  p.SetValue("bad\nname", "x");
  EXPECT_EQ(p.SaveToText(), "a=one two three\r");
  TProps back('\r');
  back.SetText(p.SaveToText());
  EXPECT_EQ(back.GetValue("a"), "one two three");
}

TEST(TVProps, MissingIsIntegerZero) {
  TVProps v;
  v.SetValue(" x ", 2.5);
  EXPECT_EQ(std::get<double>(v.GetValue("X")), 2.5);
  EXPECT_EQ(std::get<long long>(v.GetValue("y")), 0);
  v.SetValue("x", std::string("s"));
  EXPECT_EQ(v.Count(), 1);
}

TEST(Install, TitleAndVersionRules) {
  EXPECT_EQ(TitleFromExeName("Editor.EXE"), "Editor");
  EXPECT_EQ(TitleFromExeName("plenvu"), "plenvu");
  EXPECT_EQ(TitleFromExeName("PLENVU.bin.x"), "Plenvu");
  struct {
    const char* version;
    const char* expected;
  } cases[] = {{"16.1.0.0", "16.1"}, {"16.1.1.0", "16.1.1"}, {"16.1.0.1", "16.1.0.1"},
               {"16.1.1.1", "16.1.1.1"}, {"16.0.0.0", "16.0"}, {"", ""}};
  for (auto& c : cases) EXPECT_EQ(ShortVersion(c.version), c.expected) << c.version;
}

TEST(Install, SettingsSurviveARunAndKeepTheirFile) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("plenvu-install-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  InstallSetup((root / "bin/plenvu").string(), (root / "config").string(), "16.1.0.0");
  EXPECT_EQ(Install().fullTitle, "Mirvane plenvu 16.1");
  EXPECT_EQ(Install().dataFolder, (root / "config/Mirvane/plenvu/").string());
  EXPECT_TRUE(fs::is_directory(root / "config/Mirvane/plenvu/TEMP"));
  Settings().SetValue("resize", "1200");
  InstallFinalize();
  EXPECT_EQ(FileToString(Install().settingsPath), "resize=1200\r");

  InstallSetup((root / "bin/plenvu").string(), (root / "config").string(), "");
  EXPECT_EQ(Install().fullTitle, "Mirvane plenvu");
  EXPECT_EQ(Settings().GetValue("RESIZE"), "1200");
  fs::remove_all(root);
}

// Macro files and the log live with the user, not beside the program (a
// build folder that a clean build empties): macros in the user's data folder,
// the log in the state folder, the settings in the configuration folder.
TEST(Install, MacrosAndTheLogLiveInTheUsersFolders) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("plenvu-folders-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "build/app");
  const std::string saved_log = LogBasePath();
  InstallSetup((root / "build/app/plenvu").string(), (root / "config").string(), "", (root / "share").string(),
               (root / "state").string());
  EXPECT_EQ(Install().settingsPath, (root / "config/Mirvane/plenvu/plenvu.props").string());
  EXPECT_EQ(Install().macroFolder, (root / "share/Mirvane/plenvu/").string());
  EXPECT_TRUE(fs::is_directory(root / "share/Mirvane/plenvu"));
  EXPECT_EQ(LogBasePath(), (root / "state/Mirvane/plenvu/plenvu.log").string());
  DebugLogWrite("próba");
  EXPECT_TRUE(fs::exists(MonthLogPath(Now())));
  EXPECT_TRUE(fs::is_empty(root / "build/app"));
  SetLogBasePath(saved_log);
  fs::remove_all(root);
}

// A file saved by a Linux editor may start with a byte-order mark; one from the
// original program is code page 1250. Both read into the same entries, and the
// next save writes each key once, in UTF-8.
TEST(Install, SettingsFileWithAByteOrderMarkOrInCodePage1250) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("plenvu-bom-" + std::to_string(::getpid()));
  struct Case {
    std::string bytes;
  } cases[] = {{"\xEF\xBB\xBFresize=1200\r\nArtist=Żółw\r\n"}, {"resize=1200\rArtist=\xAF\xF3\xB3w\r"}};
  for (const Case& c : cases) {
    fs::remove_all(root);
    fs::create_directories(root / "config/Mirvane/plenvu");
    StringToFile(c.bytes, (root / "config/Mirvane/plenvu/plenvu.props").string());
    InstallSetup((root / "bin/plenvu").string(), (root / "config").string(), "");
    EXPECT_EQ(Settings().GetValue("resize"), "1200") << c.bytes;
    EXPECT_EQ(Settings().GetValue("Artist"), "Żółw") << c.bytes;
    Settings().SetValue("resize", "900");
    InstallFinalize();
    EXPECT_EQ(FileToString(Install().settingsPath), "resize=900\rArtist=Żółw\r") << c.bytes;
  }
  fs::remove_all(root);
}

// A value may hold a path whose name is no UTF-8 (a folder unpacked from a
// Windows archive). That line alone is read as code page 1250; every other
// entry, the stored macro with its degree sign among them, reads back
// unchanged run after run.
TEST(Install, APathOfOtherBytesLeavesTheOtherSettingsAlone) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("plenvu-bytes-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const std::string exe = (root / "bin/plenvu").string(), config = (root / "config").string();
  InstallSetup(exe, config, "");
  Settings().SetValue("_Z", " R:1.5\u00B0;B=120;");
  Settings().SetValue("initialDir", "/home/u/z\xB3oto");  // "złoto" in code page 1250
  Settings().SetValue("Artist", "Żółw");
  InstallFinalize();
  for (int run = 1; run <= 2; ++run) {
    InstallSetup(exe, config, "");
    EXPECT_EQ(Settings().GetValue("_Z"), " R:1.5\u00B0;B=120;") << run;
    EXPECT_EQ(Settings().GetValue("Artist"), "Żółw") << run;
    EXPECT_EQ(Settings().GetValue("initialDir"), "/home/u/złoto") << run;
    InstallFinalize();
  }
  EXPECT_EQ(FileToString(Install().settingsPath), "_Z= R:1.5\u00B0;B=120;\rinitialDir=/home/u/złoto\rArtist=Żółw\r");
  fs::remove_all(root);
}

// Two copies of the program on one settings file: each writes back only what
// it changed since it read the file, so a macro and an author set in the copy
// that closed first survive the other's close, and a key cleared later stays
// cleared when a copy that never touched it writes again.
TEST(SettingsFile, TwoCopiesKeepEachOthersChanges) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("plenvu-copies-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const std::string path = (root / "plenvu.props").string();
  StringToFile("resize=1200\r_Z=\rArtist=Ja\r", path);
  SettingsFile first(path), second(path);
  TProps mine, theirs;
  first.Load(mine);
  second.Load(theirs);

  theirs.SetValue("_Z", "B=120;");
  theirs.SetValue("artist", "Anna");
  theirs.SetValue("podp_file", "/home/u/podpis.bmp");
  second.Save(theirs);
  mine.SetValue("resize", "900");
  mine.SetValue("screen", "1");
  mine.SetValue("sbMiddleNar", "");  // missing and empty read alike: no change
  first.Save(mine);
  EXPECT_EQ(FileToString(path), "resize=900\r_Z=B=120;\rArtist=Anna\rpodp_file=/home/u/podpis.bmp\rscreen=1\r");
  EXPECT_EQ(mine.GetValue("_Z"), "B=120;");

  theirs.SetValue("_Z", "");
  second.Save(theirs);
  first.Save(mine);
  EXPECT_EQ(FileToString(path), "resize=900\r_Z=\rArtist=Anna\rpodp_file=/home/u/podpis.bmp\rscreen=1\r");
  EXPECT_EQ(theirs.GetValue("screen"), "1");
  fs::remove_all(root);
}

TEST(TProps, SettingsFileLinesAreDecodedEachOnItsOwn) {
  const std::pair<std::string, std::string> cases[] = {
      {"a=\xB3\r\nb=ł\r", "a=ł\r\nb=ł\r"},
      {"\xEF\xBB\xBF" "b=ł\na=\xB3", "b=ł\na=ł"},
      {"a=\xAF\xF3\xB3w\rb=1\r", "a=Żółw\rb=1\r"},
      {"", ""},
      {"\r\n\r", "\r\n\r"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(DecodeSettingsFile(bytes), text) << bytes;
}

}  // namespace
}  // namespace plenvu

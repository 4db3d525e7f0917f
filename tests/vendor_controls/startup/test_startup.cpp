/*
 * Tests init and finalize of the vendor start-up: the order in which objects are made and freed,
 * as StartupJournal records it, repeated calls, the values the application gets, the container's
 * lists, and the single-instance lock. The fixture gives each test a temporary program folder and
 * points XDG_RUNTIME_DIR at a temporary runtime folder. Calling finalize in TearDown clears the
 * shared globals before the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/vendor_controls/temp_folder.h"
#include "vendor_controls/startup/ux_theme.h"
#include "vendor_controls/startup/vendor_startup.h"

namespace plenvu::vendor {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

// Start-up state for an executable in a temporary program folder, with the lock in a temporary runtime folder.
class VendorStartup : public ::testing::Test {
 protected:
  TempFolder programFolder;
  TempFolder runtimeFolder;
  // Members are built in declaration order, so runtimeFolder exists before its path goes into the
  // variable. They are destroyed in reverse, so the variable is restored before the folder goes.
  ScopedEnv runtime{"XDG_RUNTIME_DIR", runtimeFolder.Path().c_str()};
  std::string exe = programFolder / "plenvu";

  // This runs even when a test has already called finalize, which the next test shows is harmless.
  void TearDown() override { finalize(); }
};

TEST_F(VendorStartup, ObjectsMadeInOrderAndFreedBackwards) {
  init(exe);
  ASSERT_TRUE(VNDThemeManager && VNDApplication && VNDContainer);
  finalize();
  // The four frees run backwards through the order of their matching inits. The system-information
  // step has no free entry.
  const std::vector<std::string> expected{
      "VNDSysInfoInit",   "VNDXPThemeManagerInit", "VNDApplicationInit", "UxThemeLoad",        "VNDContainerInit",
      "VNDContainerFree", "UxThemeUnload",         "VNDApplicationFree", "VNDThemeManagerFree"};
  EXPECT_EQ(StartupJournal(), expected);
  EXPECT_FALSE(VNDThemeManager || VNDApplication || VNDContainer);
}

TEST_F(VendorStartup, SecondInitIsIgnoredAndFinalizeWithoutInitIsHarmless) {
  finalize();
  init(exe);
  TVNDApplication* first = VNDApplication.get();
  init(exe);
  EXPECT_EQ(VNDApplication.get(), first);
  // The journal holds only five entries, one run's worth, so the second init did nothing.
  EXPECT_EQ(StartupJournal().size(), 5u);
}

TEST_F(VendorStartup, ApplicationValues) {
  init(exe);
  const TVNDApplication& app = *VNDApplication;
  EXPECT_EQ(app.Options, 0x36);
  EXPECT_EQ(app.DefaultColour, 0x1FFFFFFFu);
  EXPECT_EQ(app.LogFolderKind, FolderKind::Program);
  EXPECT_EQ(app.LogFileName, programFolder / "plenvu.LOG");
  EXPECT_TRUE(app.Themed);
  EXPECT_EQ(app.ExtraText, "#tdl");
  EXPECT_EQ(app.ExtraByte, 3);
  EXPECT_EQ(app.ExtraIndex, -1);
  EXPECT_EQ(app.CheckBoxCellWidth, 13);
  EXPECT_EQ(app.CheckBoxCellHeight, 13);
  EXPECT_GT(app.PerformanceFrequency, 0);
  EXPECT_FALSE(app.OptionalObjectA || app.OptionalObjectB);

  ASSERT_TRUE(app.TimerPool);
  EXPECT_EQ(app.TimerPool->MinInterval(), 50);
  EXPECT_EQ(app.TimerPool->EntryCount(), 0u);
  EXPECT_FALSE(app.TimerPool->TimerRunning());

  ASSERT_TRUE(app.Settings);
  EXPECT_EQ(app.Settings->MaxEntries(), 16);
  EXPECT_EQ(app.Settings->Target, IniTarget::itAuto);
  EXPECT_EQ(app.Settings->Root, RegRoot::rpCurrentUser);
  EXPECT_EQ(app.Settings->Prefix, IniPrefix::ppWindows);
  EXPECT_TRUE(app.Settings->Common);

  EXPECT_TRUE(VNDThemeManager->Active);
  EXPECT_FALSE(VNDThemeManager->HookMainWindow);
  EXPECT_EQ(VNDThemeManager->OwnerKind, OwnerFormKind::None);
  EXPECT_FALSE(VNDThemeManager->WndProcInstalled());
}

TEST_F(VendorStartup, NoThemeLibraryHere) {
  init(exe);
  EXPECT_FALSE(UxThemeLoaded);
  EXPECT_EQ(UxThemeLibrary, nullptr);
  EXPECT_TRUE(std::all_of(UxThemeEntries.begin(), UxThemeEntries.end(), [](void* p) { return p == nullptr; }));
}

TEST_F(VendorStartup, ContainerHoldsFourEmptyBoundListsInOrder) {
  init(exe);
  const std::array<ListKind, 4> kinds{ListKind::Bitmap, ListKind::Image, ListKind::String, ListKind::Wave};
  int changes = 0;
  VNDContainer->OnChange = [&] { ++changes; };
  // The lists come in the order Bitmap, Image, String, Wave, matching kinds.
  const auto lists = VNDContainer->Lists();
  for (std::size_t i = 0; i < lists.size(); ++i) {
    EXPECT_EQ(lists[i]->Kind(), kinds[i]);
    EXPECT_EQ(lists[i]->Count(), 0u);
    EXPECT_FALSE(lists[i]->DefaultCompressed);
    EXPECT_TRUE(ItemClassRegistered(kinds[i]));
    lists[i]->Clear();  // a list's change reaches the container
  }
  // Each list's Clear reaches the container's OnChange once, giving four.
  EXPECT_EQ(changes, 4);
  // Registered once per run, however many lists of a kind are made.
  TVNDContainer another;
  for (const char* name : {"TVNDBitmapListItem", "TVNDImageListItem", "TVNDStringListItem", "TVNDWaveListItem"})
    EXPECT_EQ(std::count(RegisteredItemClasses().begin(), RegisteredItemClasses().end(), name), 1) << name;
}

TEST_F(VendorStartup, NothingWrittenButTheLock) {
  init(exe);
  finalize();
  // Only the lock file is created, and it goes in the runtime folder.
  EXPECT_TRUE(std::filesystem::is_empty(programFolder.Path()));  // the ".LOG" name is never opened
  EXPECT_TRUE(std::filesystem::exists(runtimeFolder / "PLENVU"));
}

TEST_F(VendorStartup, SecondCopyIsFlaggedAndRuns) {
  // Holding the lock before init makes this run the second copy.
  InstanceLock otherCopy(runtimeFolder / "PLENVU");
  init(exe);
  EXPECT_TRUE(VNDApplication->AnotherInstance);
  EXPECT_TRUE(VNDContainer);  // start-up goes on as usual
  finalize();
}

TEST_F(VendorStartup, LockReleasedAtFinalize) {
  init(exe);
  EXPECT_FALSE(VNDApplication->AnotherInstance);
  finalize();
  // A fresh probe finds no holder, so finalize released the lock.
  EXPECT_FALSE(InstanceLock(runtimeFolder / "PLENVU").AnotherInstance());
}

}  // namespace
}  // namespace plenvu::vendor

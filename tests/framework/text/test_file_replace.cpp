#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "framework/text/file_replace.h"
#include "framework/text/text_utils.h"
#include "support/command_output.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;

class FileReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plenvu-replace-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::set<std::string> Names(const fs::path& folder) const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  static std::string ErrorOf(const std::function<void()>& work) {
    try {
      work();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
  fs::path dir_;
};

// What the writer promised before it wrote through unnamed files holds both ways.
TEST_F(FileReplace, BothWaysReplaceWhollyAndKeepTheOldFileOnFailure) {
  for (TemporaryFile kind : {TemporaryFile::Unnamed, TemporaryFile::Named}) {
    SCOPED_TRACE(kind == TemporaryFile::Unnamed ? "unnamed" : "named");
    const std::string target = Path("photo.jpg");
    StringToFile("old", target);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ReplaceFileContent("new content", target, kind);
    EXPECT_EQ(FileToString(target), "new content");
    EXPECT_EQ(Mode(target), 0640u);  // permissions kept
    EXPECT_EQ(Names(dir_), (std::set<std::string>{"photo.jpg"}));

    // A read-only file is refused, also for an administrator; it stays as it was.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    EXPECT_NE(ErrorOf([&] { ReplaceFileContent("x", target, kind); }).find("brak uprawnień"), std::string::npos);
    EXPECT_EQ(FileToString(target), "new content");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);

    // A new file gets the usual permissions of a new file.
    const mode_t mask = ::umask(022);
    ReplaceFileContent("", Path("new.png"), kind);
    ::umask(mask);
    EXPECT_EQ(Mode(Path("new.png")), 0644u);
    EXPECT_EQ(FileToString(Path("new.png")), "");

    EXPECT_NE(ErrorOf([&] { ReplaceFileContent("x", dir_.string(), kind); }).find("to jest folder"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { ReplaceFileContent("x", Path("none/f.txt"), kind); }).find("nie istnieje"),
              std::string::npos);
    EXPECT_EQ(Names(dir_), (std::set<std::string>{"photo.jpg", "new.png"}));
    fs::remove(Path("new.png"));
  }
}

// A save killed half-way (here by the file size limit, whose signal ends the
// process in the middle of its write) leaves the old file and nothing else.
TEST_F(FileReplace, AKilledSaveLeavesNoDebris) {
  const std::string target = Path("photo.jpg");
  StringToFile("old", target);
  const std::string big(1 << 20, 'x');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit size{64 << 10, 64 << 10}, core{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &size);
    ::setrlimit(RLIMIT_CORE, &core);
    ::signal(SIGXFSZ, SIG_DFL);
    try {
      StringToFile(big, target);
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed";
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(FileToString(target), "old");
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"photo.jpg"}));
}

// Names prepared beside the target cannot stop a save: no name is known before it runs.
TEST_F(FileReplace, PreparedNamesDoNotBlockTheSave) {
  const std::string target = Path("photo.jpg");
  for (int i = 0; i < 100; ++i)
    std::ofstream(Path(".photo.jpg." + std::to_string(::getpid()) + "-" + std::to_string(i) + ".tmp")) << "trap";
  for (TemporaryFile kind : {TemporaryFile::Unnamed, TemporaryFile::Named}) {
    EXPECT_NO_THROW(ReplaceFileContent("saved", target, kind));
    EXPECT_EQ(FileToString(target), "saved");
  }
  EXPECT_EQ(Names(dir_).size(), 101u);
}

// The kernel's protected-symlinks rule, kept by the writer itself: a link is
// written through only when it belongs to the user or to its folder's owner.
// Changing a link's owner takes an administrator.
TEST_F(FileReplace, WritesThroughOnlyLinksOfTheUserOrTheFolderOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing a link's owner needs root";
  constexpr uid_t kStranger = 12345;
  const fs::path victim_dir = dir_ / "victim";
  const fs::path shared = dir_ / "shared";
  fs::create_directories(victim_dir);
  fs::create_directories(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string victim = (victim_dir / "notes.txt").string();
  struct Case {
    const char* name;
    uid_t link_owner;
    uid_t folder_owner;
    bool written;
  } cases[] = {
      {"own link", 0, 0, true},
      {"planted by another user", kStranger, 0, false},
      {"the folder owner's link", kStranger, kStranger, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringToFile("victim's notes", victim);
    const std::string link = (shared / "photo_1600.jpg").string();
    fs::remove(link);
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    const std::string error = ErrorOf([&] { StringToFile("photo", link); });
    EXPECT_EQ(FileToString(victim), c.written ? "photo" : "victim's notes");
    EXPECT_TRUE(fs::is_symlink(link));
    if (!c.written) {
      EXPECT_EQ(error, "Nie można zapisać pliku \"" + link + "\": dowiązanie symboliczne należy do innego użytkownika");
    }
    EXPECT_EQ(Names(shared), (std::set<std::string>{"photo_1600.jpg"}));
    EXPECT_EQ(Names(victim_dir), (std::set<std::string>{"notes.txt"}));
  }
  // A chain is checked link by link: the user's own link to a planted one is refused too.
  ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
  StringToFile("victim's notes", victim);
  const std::string own = Path("own.jpg");
  fs::create_symlink(shared / "photo_1600.jpg", own);
  EXPECT_NE(ErrorOf([&] { StringToFile("photo", own); }), "");
  EXPECT_EQ(FileToString(victim), "victim's notes");
}

// Saving as an administrator over someone else's photo in a shared folder
// leaves it theirs: owner, group, permissions, ACL and extended attributes, as
// stat, getfacl and getfattr read them. A folder's default ACL does not creep
// onto a file that had none.
TEST_F(FileReplace, AReplacedFileKeepsItsOwnerPermissionsAclAndAttributes) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  using testing::CommandOutput;
  for (TemporaryFile kind : {TemporaryFile::Unnamed, TemporaryFile::Named}) {
    SCOPED_TRACE(kind == TemporaryFile::Unnamed ? "unnamed" : "named");
    const std::string photo = Path("photo.jpg"), plain = Path("plain.jpg");
    StringToFile("old", photo);
    StringToFile("old", plain);
    ASSERT_EQ(std::system(("chown 1234:1235 " + photo + " && chmod 640 " + photo + " && setfacl -m u:4321:r " + photo +
                           " && setfattr -n user.origin -v camera " + photo + " && setfacl -d -m u:4321:rw " +
                           dir_.string())
                              .c_str()),
              0);
    const std::string acl_before = CommandOutput("getfacl -n --omit-header --absolute-names " + photo);
    ASSERT_NE(acl_before.find("user:4321:r--"), std::string::npos) << acl_before;

    ReplaceFileContent("new", photo, kind);
    ReplaceFileContent("new", plain, kind);
    EXPECT_EQ(FileToString(photo), "new");
    EXPECT_EQ(CommandOutput("stat -c '%u:%g %a' " + photo), "1234:1235 640\n");
    EXPECT_EQ(CommandOutput("getfacl -n --omit-header --absolute-names " + photo), acl_before);
    EXPECT_EQ(CommandOutput("getfattr --only-values -n user.origin --absolute-names " + photo), "camera");
    EXPECT_EQ(CommandOutput("getfacl -n --omit-header --absolute-names " + plain).find("4321"), std::string::npos);
    // File capabilities belonged to the program the file held, not to what replaces it.
    ASSERT_EQ(std::system(("setcap cap_net_raw+ep " + plain).c_str()), 0);
    ReplaceFileContent("", plain, kind);
    EXPECT_EQ(CommandOutput("getcap " + plain), "");
    EXPECT_EQ(Names(dir_), (std::set<std::string>{"photo.jpg", "plain.jpg"}));
    ASSERT_EQ(std::system(("setfacl -b " + dir_.string() + " && rm " + photo + " " + plain).c_str()), 0);
  }
}

// A member of the group saving over a colleague's group-writable photo cannot
// give it back to its owner: the save stays whole and atomic, the photo becomes
// the saver's but keeps its group, permissions and attributes, and another hard
// link to it keeps the old content.
TEST_F(FileReplace, AGroupMemberReplacesAColleaguesPhotoWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  constexpr uid_t kOwner = 1234, kSaver = 4321;
  constexpr gid_t kTeam = 5000, kSaverGroup = 4322;
  const std::string photo = Path("team/photo.jpg"), other_link = Path("team/linked.jpg");
  fs::create_directories(dir_ / "team");
  ASSERT_EQ(::chown((dir_ / "team").c_str(), 0, kTeam), 0);
  ASSERT_EQ(::chmod((dir_ / "team").c_str(), 0775), 0);
  StringToFile("old", photo);
  ASSERT_EQ(::chown(photo.c_str(), kOwner, kTeam), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 0664), 0);
  ASSERT_EQ(std::system(("setfattr -n user.origin -v camera " + photo).c_str()), 0);
  ASSERT_EQ(::link(photo.c_str(), other_link.c_str()), 0);
  for (TemporaryFile kind : {TemporaryFile::Unnamed, TemporaryFile::Named}) {
    SCOPED_TRACE(kind == TemporaryFile::Unnamed ? "unnamed" : "named");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const gid_t groups[] = {kTeam};
      if (::setgroups(1, groups) != 0 || ::setgid(kSaverGroup) != 0 || ::setuid(kSaver) != 0) ::_exit(2);
      try {
        ReplaceFileContent("new", photo, kind);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FileToString(photo), "new");
    EXPECT_EQ(testing::CommandOutput("stat -c '%u:%g %a' " + photo), "4321:5000 664\n");
    EXPECT_EQ(testing::CommandOutput("getfattr --only-values -n user.origin --absolute-names " + photo), "camera");
    EXPECT_EQ(FileToString(other_link), "old");
    EXPECT_EQ(Names(dir_ / "team"), (std::set<std::string>{"photo.jpg", "linked.jpg"}));
    ASSERT_EQ(::chown(photo.c_str(), kOwner, kTeam), 0);
  }
}

}  // namespace
}  // namespace plenvu

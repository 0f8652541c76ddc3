#include "platform/foundation/AppFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "platform/foundation/Log.h"
#include "platform/ui/Image.h"
#include "testing/TempDir.h"

namespace platform {
namespace {

TEST(AppFolders, RootHoldsTheFourFolders) {
  for (const auto& folder : {AppFolders::documents(), AppFolders::caches(), AppFolders::preferences(),
                             AppFolders::tmp()}) {
    SCOPED_TRACE(folder.string());
    EXPECT_TRUE(files::isDirectory(folder));
    EXPECT_TRUE(AppFolders::contains(folder));
  }
  EXPECT_EQ(AppFolders::caches(), AppFolders::root() / "Library" / "Caches");
}

// Anything of the data root that another user of the machine could read or enter.
std::vector<std::string> openToOthers(const fs::path& root) {
  std::vector<std::string> open;
  auto check = [&](const fs::path& p) {
    std::error_code ec;
    auto perms = fs::symlink_status(p, ec).permissions();
    if ((perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) open.push_back(p.string());
  };
  check(root);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
    check(it->path());
  return open;
}

TEST(AppFolders, DataRootAndEverythingInItBelongToTheUserAlone) {
  zvtest::TempDir dir;
  const fs::path root = dir.path() / "data";
  // A root an earlier version left open to everyone.
  ASSERT_TRUE(files::createDirectories(root / "Documents"));
  fs::permissions(root, fs::perms::all);
  struct RestoreRoot {
    fs::path earlier = AppFolders::root();
    ~RestoreRoot() { AppFolders::setRoot(earlier); }
  } restore;
  ::umask(022);  // the usual one, under which files come out 0644
  AppFolders::setRoot(root);

  ASSERT_TRUE(files::writeAtomically(AppFolders::preferences() / "defaults.json", "{}"));
  ASSERT_TRUE(files::createDirectories(AppFolders::caches() / "a" / "b"));
  std::ofstream(AppFolders::caches() / "a" / "b" / "entry") << "cached";
  ASSERT_TRUE(files::copy(AppFolders::preferences() / "defaults.json", AppFolders::documents() / "copy.json"));
  EXPECT_EQ(openToOthers(root), std::vector<std::string>{});
}

// A bundled file is readable by all; its copy in the data root must not be,
// and a copy cut short must never stand where the file is looked for.
TEST(AppFolders, ACopyArrivesWholeAndTheUsersAlone) {
  zvtest::TempDir outside;
  const fs::path bundled = outside.path() / "bundled.sqlite";
  std::ofstream(bundled) << std::string(200000, 'x');
  fs::permissions(bundled, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
  const fs::path to = AppFolders::documents() / "cart.sqlite";
  // What a copy killed half-way left beside the target.
  std::ofstream(AppFolders::documents() / "cart.sqlite.copying") << "half";

  ASSERT_TRUE(files::copy(bundled, to));
  EXPECT_EQ(files::read(to)->size(), 200000u);
  EXPECT_EQ(files::list(AppFolders::documents()), std::vector<std::string>{"cart.sqlite"});
  EXPECT_EQ(openToOthers(AppFolders::root()), std::vector<std::string>{});

  EXPECT_FALSE(files::copy(outside.path() / "missing", AppFolders::documents() / "other.sqlite"));
  EXPECT_EQ(files::list(AppFolders::documents()), std::vector<std::string>{"cart.sqlite"});
}

TEST(AppFolders, ContainsResolvesDotsAndLinks) {
  zvtest::TempDir outside;
  const fs::path root = AppFolders::root();
  fs::create_directory_symlink(outside.path(), AppFolders::documents() / "link");
  struct Case {
    fs::path p;
    bool inside;
  } cases[] = {
      {root / "Documents/a.txt", true},
      {root / "Documents/sub/../b.txt", true},
      {root / "Documents/../../escape.txt", false},
      {root.string() + "2/file", false},  // a sibling sharing the prefix
      {root / "Documents/link/file", false},
      {outside.path() / "file", false},
      {"/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p.string());
    EXPECT_EQ(AppFolders::contains(c.p), c.inside);
  }
}

// A path that starts in Documents and climbs out to target with "..".
fs::path climbingOutTo(const fs::path& target) {
  fs::path p = AppFolders::documents();
  for (const auto& part : AppFolders::documents().relative_path()) {
    (void)part;
    p /= "..";
  }
  return p / target.relative_path();
}

TEST(AppFolders, RemovalOutsideTheRootIsRefused) {
  zvtest::TempDir outside;
  const fs::path victim = outside.path() / "keep" / "precious.txt";
  ASSERT_TRUE(files::writeAtomically(victim, "precious"));
  fs::create_directory_symlink(outside.path() / "keep", AppFolders::documents() / "link");

  ASSERT_TRUE(files::exists(climbingOutTo(victim)));
  LogCapture log;
  for (const fs::path& p : {victim, fs::path(outside.path() / "keep"),
                            climbingOutTo(victim),
                            AppFolders::documents() / "link" / "precious.txt"}) {
    SCOPED_TRACE(p.string());
    EXPECT_FALSE(files::remove(p));
    EXPECT_FALSE(files::removeContents(p.parent_path()));
    EXPECT_FALSE(files::move(p, AppFolders::documents() / "taken.txt"));
  }
  EXPECT_EQ(files::read(victim), "precious");
  EXPECT_TRUE(log.contains("Refusing to delete outside the data root"));

  const fs::path mine = AppFolders::caches() / "images" / "a.png";
  ASSERT_TRUE(files::writeAtomically(mine, "png"));
  EXPECT_TRUE(files::removeContents(AppFolders::caches()));
  EXPECT_TRUE(files::isDirectory(AppFolders::caches()));
  EXPECT_FALSE(files::exists(mine));
  ASSERT_TRUE(files::writeAtomically(AppFolders::documents() / "d" / "x", "x"));
  EXPECT_TRUE(files::remove(AppFolders::documents() / "d"));
  EXPECT_FALSE(files::exists(AppFolders::documents() / "d"));
}

TEST(AppFolders, WriteAtomicallyReplacesWholeAndLeavesNoTemporaryFile) {
  const fs::path p = AppFolders::documents() / "new" / "file.bin";
  EXPECT_FALSE(files::read(p));
  ASSERT_TRUE(files::writeAtomically(p, std::string("first\0version", 13)));
  ASSERT_TRUE(files::writeAtomically(p, "second"));
  EXPECT_EQ(files::read(p), "second");
  EXPECT_EQ(files::list(p.parent_path()), (std::vector<std::string>{"file.bin"}));
  EXPECT_TRUE(files::modificationTime(p));
  EXPECT_FALSE(files::writeAtomically(AppFolders::documents(), "a folder is in the way"));
}

// A launch removes the temporary files a kill in the middle of a write left
// beside the preferences and the secure store, and nothing else.
TEST(AppFolders, ALaunchRemovesItsOwnLeftoverTemporaryFiles) {
  zvtest::TempDir dir;
  const fs::path root = dir.path() / "data";
  struct RestoreRoot {
    fs::path earlier = AppFolders::root();
    ~RestoreRoot() { AppFolders::setRoot(earlier); }
  } restore;
  const std::pair<const char*, bool> files[] = {
      {"Library/Preferences/.tmp-8123456789", true},  {"Library/Keychain/items.json.tmp-42", true},
      {"Library/Preferences/defaults.json", false},   {"Library/Preferences/.tmp-", false},
      {"Library/Preferences/.tmp-12ab", false},       {"Library/Preferences/notes.tmp-1.txt", false},
      {"Documents/.tmp-77", false},                   {"Library/Preferences/a/.tmp-5", false},
  };
  for (const auto& [name, gone] : files) {
    ASSERT_TRUE(files::createDirectories((root / name).parent_path()));
    std::ofstream(root / name) << "left";
  }
  ASSERT_TRUE(files::createDirectories(root / "Library/Preferences/.tmp-9"));
  AppFolders::setRoot(root);
  for (const auto& [name, gone] : files) EXPECT_EQ(files::exists(root / name), !gone) << name;
  EXPECT_TRUE(files::isDirectory(root / "Library/Preferences/.tmp-9")) << "a folder is none of its files";
}

// What a thread's last destructors write still lands, and whole: the user
// defaults are saved from a destructor at exit, after the thread's own
// thread-local state (the generator that names the temporary file) has gone.
TEST(AppFolders, WriteAtomicallyFromAThreadsLastDestructorLands) {
  struct WriteWhenGone {
    fs::path file;
    ~WriteWhenGone() {
      if (!file.empty()) files::writeAtomically(file, "written at the end");
    }
  };
  const fs::path p = AppFolders::documents() / "late" / "end.json";
  std::thread thread([&p] {
    // Made before the thread's first temporary file, so it goes after it.
    thread_local WriteWhenGone late;
    late.file = p;
    ASSERT_TRUE(files::writeAtomically(p, "written early"));
  });
  thread.join();
  EXPECT_EQ(files::read(p), "written at the end");
  EXPECT_EQ(files::list(p.parent_path()), (std::vector<std::string>{"end.json"}));
}

// Whatever stands where a file is expected, a read answers with no bytes:
// nothing escapes it (a folder made the library's stream throw), and nothing
// blocks it (a named pipe with no writer).
TEST(AppFolders, ReadOfAnythingButAFileIsRefusedQuietly) {
  const fs::path base = AppFolders::tmp();
  fs::create_directories(base / "folder" / "inner");
  ASSERT_EQ(::mkfifo((base / "pipe").c_str(), 0600), 0);
  ASSERT_TRUE(files::writeAtomically(base / "empty", ""));
  ASSERT_TRUE(files::writeAtomically(base / "file", std::string(200000, 'z')));
  struct Case {
    const char* name;
    std::optional<Data> expected;
  } cases[] = {
      {"folder", std::nullopt},
      {"pipe", std::nullopt},
      {"missing", std::nullopt},
      {"folder/missing", std::nullopt},
      {"empty", Data()},
      {"file", Data(200000, 'z')},
  };
  for (const auto& c : cases) EXPECT_EQ(files::read(base / c.name), c.expected) << c.name;
  EXPECT_EQ(Image::fromFile(base / "folder"), nullptr);
  EXPECT_TRUE(files::list(base / "file").empty());
  EXPECT_FALSE(files::removeContents(base / "missing"));
}

}  // namespace
}  // namespace platform

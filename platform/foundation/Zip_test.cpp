#include "platform/foundation/Zip.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "testing/TempDir.h"

namespace platform {
namespace {

std::string slurp(const fs::path& p) { return files::read(p).value_or("<missing>"); }

// Every file under root, relative, sorted.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) out.push_back(it->path().lexically_relative(root).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Zip, GoodArchiveUnpacksFromBytesAndFromFile) {
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "row " + std::to_string(i) + "\n";
  const std::vector<std::pair<std::string, Data>> entries{
      {"strings/", ""},
      {"strings/en.txt", "hello"},
      {"bin/zeros.dat", std::string("a\0b\0\0c", 6)},
      {"a/b/c/deep.txt", big},
      {"empty.txt", ""},
  };
  for (bool compress : {true, false}) {
    SCOPED_TRACE(compress);
    zvtest::TempDir dir;
    Data zip = makeZip(entries, compress);
    ASSERT_FALSE(zip.empty());

    auto fromBytes = unzipData(zip, dir.path() / "bytes");
    ASSERT_FALSE(fromBytes.error) << fromBytes.error->message;
    EXPECT_EQ(fromBytes.files,
              (std::vector<std::string>{"strings/en.txt", "bin/zeros.dat", "a/b/c/deep.txt", "empty.txt"}));
    EXPECT_EQ(slurp(dir.path() / "bytes/strings/en.txt"), "hello");
    EXPECT_EQ(slurp(dir.path() / "bytes/bin/zeros.dat"), std::string("a\0b\0\0c", 6));
    EXPECT_EQ(slurp(dir.path() / "bytes/a/b/c/deep.txt"), big);
    EXPECT_EQ(slurp(dir.path() / "bytes/empty.txt"), "");

    ASSERT_TRUE(files::writeAtomically(dir.path() / "archive.zip", zip));
    auto fromFile = unzipFile(dir.path() / "archive.zip", dir.path() / "file");
    ASSERT_FALSE(fromFile.error) << fromFile.error->message;
    EXPECT_EQ(tree(dir.path() / "file"), tree(dir.path() / "bytes"));
    // No staging folder is left beside the destinations.
    EXPECT_EQ(files::list(dir.path()), (std::vector<std::string>{"archive.zip", "bytes", "file"}));
  }
}

TEST(Zip, EntriesLeavingTheDestinationAreRefused) {
  const char* names[] = {
      "../evil.txt",        "a/../../evil.txt",   "/tmp/zv-zip-evil.txt", "..\\evil.txt",
      "a\\..\\..\\evil.txt", "C:\\zv-evil.txt",    "C:/zv-evil.txt",       "\\\\server\\share\\evil.txt",
      "ok/../..",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    zvtest::TempDir dir;
    fs::path destination = dir.path() / "out" / "inner";
    Data zip = makeZip({{"fine.txt", "fine"}, {name, "evil"}});
    auto result = unzipData(zip, destination);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, kZipErrorDomain);
    EXPECT_EQ(result.error->code, kZipErrorUnsafeEntry);
    EXPECT_TRUE(result.files.empty());
    EXPECT_TRUE(tree(dir.path()).empty());  // not even the good entry
    EXPECT_FALSE(files::exists("/tmp/zv-zip-evil.txt"));
  }
}

TEST(Zip, ArchiveOverTheSizeCapIsRefused) {
  zvtest::TempDir dir;
  Data zip = makeZip({{"one.txt", std::string(600, 'x')}, {"two.txt", std::string(600, 'y')}});
  auto refused = unzipData(zip, dir.path() / "out", 1000);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, kZipErrorTooLarge);
  EXPECT_TRUE(tree(dir.path()).empty());

  auto fits = unzipData(zip, dir.path() / "out", 1200);
  EXPECT_FALSE(fits.error);
  EXPECT_EQ(fits.files.size(), 2u);
}

TEST(Zip, DamagedArchiveLeavesTheDestinationAsItWas) {
  zvtest::TempDir dir;
  fs::path destination = dir.path() / "out";
  ASSERT_TRUE(files::writeAtomically(destination / "first.txt", "old first"));
  ASSERT_TRUE(files::writeAtomically(destination / "keep.txt", "kept"));

  Data zip = makeZip({{"first.txt", "new first"}, {"second.txt", "payload to damage"}}, false);
  Data damaged = zip;
  auto at = damaged.find("payload to damage");
  ASSERT_NE(at, std::string::npos);
  damaged[at] = 'P';  // the stored bytes no longer match their checksum

  struct Case {
    const char* what;
    Data bytes;
  } cases[] = {{"checksum", damaged}, {"garbage", "this is not a zip archive"}, {"cut", zip.substr(0, zip.size() / 2)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = unzipData(c.bytes, destination);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, kZipErrorUnreadable);
    EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{"out/first.txt", "out/keep.txt"}));
    EXPECT_EQ(slurp(destination / "first.txt"), "old first");
    EXPECT_EQ(files::list(dir.path()), (std::vector<std::string>{"out"}));  // staging removed
  }

  auto good = unzipData(zip, destination);
  ASSERT_FALSE(good.error);
  EXPECT_EQ(slurp(destination / "first.txt"), "new first");
  EXPECT_EQ(slurp(destination / "keep.txt"), "kept");
}

TEST(Zip, FailedMoveIntoTheDestinationTakesBackWhatItMoved) {
  zvtest::TempDir dir;
  fs::path destination = dir.path() / "out";
  ASSERT_TRUE(files::writeAtomically(destination / "first.txt", "old first"));
  ASSERT_TRUE(files::writeAtomically(destination / "clash" / "inside.txt", "kept"));

  // "clash" is a folder in the destination, so that entry can't move in
  // after the two before it have.
  Data zip = makeZip({{"first.txt", "new first"}, {"new.txt", "new"}, {"clash", "a file"}});
  auto result = unzipData(zip, destination);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, kZipErrorWriteFailed);
  EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{"out/clash/inside.txt", "out/first.txt"}));
  EXPECT_EQ(slurp(destination / "first.txt"), "old first");
}

TEST(Zip, NameHeldTwiceUnpacksOnceWithTheLaterBytes) {
  zvtest::TempDir dir;
  auto result = unzipData(makeZip({{"same.txt", "earlier"}, {"same.txt", "later"}}), dir.path() / "out");
  ASSERT_FALSE(result.error) << result.error->message;
  EXPECT_EQ(result.files, (std::vector<std::string>{"same.txt"}));
  EXPECT_EQ(slurp(dir.path() / "out" / "same.txt"), "later");
}

}  // namespace
}  // namespace platform

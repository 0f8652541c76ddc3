/*
 * Checks unpacking through real temporary folders: each test builds an archive in memory, hands it
 * to unzipData or unzipFile, then compares the returned files and error with what lies on disk.
 * The common rule is all or nothing: a refused or failed unpack must leave the destination's
 * earlier files as they were. Two views of the disk work together, since tree() sees regular files
 * at any depth while files::list() also shows a staging folder left beside the destination. The
 * zip64 cases use a writer built here by hand, so that reading is not tested only against
 * makeZip's output.
 */
#include "platform/foundation/Zip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/foundation/AppFolders.h"
#include "testing/TempDir.h"

namespace platform {
namespace {

// The marker text keeps a missing file apart from an empty one, so an expected "" fails if the
// file was never written.
std::string slurp(const fs::path& p) { return files::read(p).value_or("<missing>"); }

// Every file under root, relative, sorted.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  // With an error code, a root that does not exist gives an end iterator instead of throwing, so a
  // destination that was never made reads as an empty list. Folders are not listed, so an empty
  // one goes unseen here.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) out.push_back(it->path().lexically_relative(root).generic_string());
  // Directory order is unspecified, so two trees can be compared only once sorted.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Zip, GoodArchiveUnpacksFromBytesAndFromFile) {
  // The 5000 rows come to 43,890 bytes, a far longer content than the other entries have.
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "row " + std::to_string(i) + "\n";
  // The entries cover a folder of its own, an empty file, folders that have no entry, and bytes
  // with zeros in them. The explicit length 6 is needed because a plain literal would end at its
  // first zero and leave only "a".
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
    // The result keeps the archive's order and names files only, so "strings/" is absent.
    EXPECT_EQ(fromBytes.files,
              (std::vector<std::string>{"strings/en.txt", "bin/zeros.dat", "a/b/c/deep.txt", "empty.txt"}));
    EXPECT_EQ(slurp(dir.path() / "bytes/strings/en.txt"), "hello");
    EXPECT_EQ(slurp(dir.path() / "bytes/bin/zeros.dat"), std::string("a\0b\0\0c", 6));
    EXPECT_EQ(slurp(dir.path() / "bytes/a/b/c/deep.txt"), big);
    EXPECT_EQ(slurp(dir.path() / "bytes/empty.txt"), "");

    // The archive itself is written into the same temporary folder, which is why the last list of
    // this test includes archive.zip.
    ASSERT_TRUE(files::writeAtomically(dir.path() / "archive.zip", zip));
    auto fromFile = unzipFile(dir.path() / "archive.zip", dir.path() / "file");
    ASSERT_FALSE(fromFile.error) << fromFile.error->message;
    EXPECT_EQ(tree(dir.path() / "file"), tree(dir.path() / "bytes"));
    // The emptied staging folder removed on the background queue instead.
    auto later = unzipData(zip, dir.path() / "later", kDefaultZipMaxTotalBytes, kDefaultZipMaxEntries, true);
    ASSERT_FALSE(later.error) << later.error->message;
    EXPECT_EQ(tree(dir.path() / "later"), tree(dir.path() / "bytes"));
    // The last unpack leaves its staging folder to the background queue, so the list below is
    // sound only after that queue has been waited for.
    files::waitForLaterWrites();
    // No staging folder is left beside the destinations.
    EXPECT_EQ(files::list(dir.path()), (std::vector<std::string>{"archive.zip", "bytes", "file", "later"}));
  }
}

TEST(Zip, EntriesLeavingTheDestinationAreRefused) {
  // These cover steps up through "..", absolute paths, backslashes as separators, drive letters, a
  // server share and a path that ends in "..". In "a/../../evil.txt" the first ".." only cancels
  // "a" and the second one leaves the destination.
  const char* names[] = {
      "../evil.txt",        "a/../../evil.txt",   "/tmp/zv-zip-evil.txt", "..\\evil.txt",
      "a\\..\\..\\evil.txt", "C:\\zv-evil.txt",    "C:/zv-evil.txt",       "\\\\server\\share\\evil.txt",
      "ok/../..",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    zvtest::TempDir dir;
    // Two levels down, so that a file written one step above the destination still lands inside
    // the temporary folder, where tree() finds it.
    fs::path destination = dir.path() / "out" / "inner";
    // The harmless entry comes first, so an unpacker that wrote entries as it checked them would
    // leave fine.txt behind.
    Data zip = makeZip({{"fine.txt", "fine"}, {name, "evil"}});
    auto result = unzipData(zip, destination);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, kZipErrorDomain);
    EXPECT_EQ(result.error->code, kZipErrorUnsafeEntry);
    EXPECT_TRUE(result.files.empty());
    EXPECT_TRUE(tree(dir.path()).empty());  // not even the good entry
    // An absolute name would land outside the temporary folder, where tree() can't see it.
    EXPECT_FALSE(files::exists("/tmp/zv-zip-evil.txt"));
    EXPECT_NE(result.error->message.find("outside the destination"), std::string::npos) << result.error->message;
  }
  // A nameless entry goes nowhere either, and is called what it is.
  zvtest::TempDir dir;
  auto nameless = unzipData(makeZip({{"fine.txt", "fine"}, {"", "no name"}}), dir.path() / "out");
  ASSERT_TRUE(nameless.error);
  EXPECT_EQ(nameless.error->code, kZipErrorUnsafeEntry);
  EXPECT_EQ(nameless.error->message, "Refused an entry with no name");
  EXPECT_TRUE(tree(dir.path()).empty());
}

TEST(Zip, ArchiveOverTheSizeCapIsRefused) {
  zvtest::TempDir dir;
  // Neither file passes the cap of 1000 alone; only their sum of 1200 does, so the limit has to be
  // kept across entries.
  Data zip = makeZip({{"one.txt", std::string(600, 'x')}, {"two.txt", std::string(600, 'y')}});
  auto refused = unzipData(zip, dir.path() / "out", 1000);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, kZipErrorTooLarge);
  EXPECT_TRUE(tree(dir.path()).empty());

  // A total equal to the cap is allowed. The folder is the one just refused, so this also shows
  // that a refusal doesn't stand in the way of a later unpack.
  auto fits = unzipData(zip, dir.path() / "out", 1200);
  EXPECT_FALSE(fits.error);
  EXPECT_EQ(fits.files.size(), 2u);
}

TEST(Zip, DamagedArchiveLeavesTheDestinationAsItWas) {
  zvtest::TempDir dir;
  fs::path destination = dir.path() / "out";
  ASSERT_TRUE(files::writeAtomically(destination / "first.txt", "old first"));
  ASSERT_TRUE(files::writeAtomically(destination / "keep.txt", "kept"));

  // Stored without compression, so the payload stands in the archive as plain text and can be
  // found and changed.
  Data zip = makeZip({{"first.txt", "new first"}, {"second.txt", "payload to damage"}}, false);
  Data damaged = zip;
  auto at = damaged.find("payload to damage");
  ASSERT_NE(at, std::string::npos);
  // One byte changes and no length does, so the archive's structure stays whole and first.txt is
  // still good. The error must come from the second entry's checksum, and the good first entry
  // must not reach the destination.
  damaged[at] = 'P';  // the stored bytes no longer match their checksum

  // The three kinds of damage fail at different depths: a bad checksum in a well-formed archive,
  // bytes with no zip structure, and an archive whose second half, with the end record, is gone.
  struct Case {
    const char* what;
    Data bytes;
  } cases[] = {{"checksum", damaged}, {"garbage", "this is not a zip archive"}, {"cut", zip.substr(0, zip.size() / 2)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = unzipData(c.bytes, destination);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, kZipErrorUnreadable);
    // The tree is taken from the parent folder, so files left in a staging folder would show up
    // too. An empty staging folder would not, hence the list below.
    EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{"out/first.txt", "out/keep.txt"}));
    EXPECT_EQ(slurp(destination / "first.txt"), "old first");
    EXPECT_EQ(files::list(dir.path()), (std::vector<std::string>{"out"}));  // staging removed
  }

  // The undamaged archive replaces the file it names and leaves keep.txt, which it doesn't name:
  // unpacking merges into a folder and does not replace it.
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
  // Rollback has two different jobs here: new.txt had no earlier version and must be gone, while
  // first.txt must come back with its old content.
  EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{"out/clash/inside.txt", "out/first.txt"}));
  EXPECT_EQ(slurp(destination / "first.txt"), "old first");
}

TEST(Zip, NameHeldTwiceUnpacksOnceWithTheLaterBytes) {
  zvtest::TempDir dir;
  // The repeated name is no error. It is reported once, and the last entry's bytes win.
  auto result = unzipData(makeZip({{"same.txt", "earlier"}, {"same.txt", "later"}}), dir.path() / "out");
  ASSERT_FALSE(result.error) << result.error->message;
  EXPECT_EQ(result.files, (std::vector<std::string>{"same.txt"}));
  EXPECT_EQ(slurp(dir.path() / "out" / "same.txt"), "later");
}

// An entry named like the unpacker's own aside folder once took the place of
// a file the move had set aside: a wrong file came back on rollback, and a
// wrong content was reported as success.
TEST(Zip, EntryNamesCannotReachTheUnpackersOwnFiles) {
  // The names imitate the "entries" and "replaced" folders kept inside a staging folder. Three are
  // ordinary paths in the destination and must unpack there; "../replaced/0" leaves it and must be
  // refused.
  for (const char* name : {".replaced/0", "replaced/0", "../replaced/0", "entries/first.txt"}) {
    SCOPED_TRACE(name);
    zvtest::TempDir dir;
    fs::path destination = dir.path() / "out";
    ASSERT_TRUE(files::writeAtomically(destination / "first.txt", "old first"));

    auto good = unzipData(makeZip({{"first.txt", "new first"}, {name, "from the archive"}}), destination);
    // Two dots mark the refused name. ".replaced/0" has just one and goes on to the checks below.
    if (std::string(name).starts_with("..")) {
      ASSERT_TRUE(good.error);
      EXPECT_EQ(good.error->code, kZipErrorUnsafeEntry);
      EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{"out/first.txt"}));
      continue;
    }
    ASSERT_FALSE(good.error) << good.error->message;
    EXPECT_EQ(slurp(destination / "first.txt"), "new first");
    EXPECT_EQ(slurp(destination / name), "from the archive");

    // A failure after both moved in ("clash" is a folder there) brings back
    // the earlier file, not the archive's entry.
    ASSERT_TRUE(files::writeAtomically(destination / "clash" / "inside.txt", "kept"));
    // The contents differ from the first round's, so the checks below can tell a file brought back
    // from one left by the failed unpack.
    auto failed = unzipData(makeZip({{"first.txt", "newer"}, {name, "again"}, {"clash", "a file"}}), destination);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(slurp(destination / "first.txt"), "new first");
    EXPECT_EQ(slurp(destination / name), "from the archive");
    EXPECT_EQ(files::list(dir.path()), (std::vector<std::string>{"out"}));
  }
}

TEST(Zip, ArchiveWithMoreEntriesThanTheCapIsRefusedBeforeAnyWrite) {
  std::vector<std::pair<std::string, Data>> entries;
  // Entries e0 to e49 meet the cap of 50 exactly, which is allowed; the 51st, added below, is one
  // too many.
  for (int i = 0; i < 50; ++i) entries.emplace_back("e" + std::to_string(i), "");
  zvtest::TempDir dir;
  auto fits = unzipData(makeZip(entries), dir.path() / "fits", kDefaultZipMaxTotalBytes, 50);
  ASSERT_FALSE(fits.error) << fits.error->message;
  EXPECT_EQ(fits.files.size(), 50u);

  entries.emplace_back("one-too-many", "");
  // Both forms are tried because a zip64 archive carries its entry count in a further end record.
  for (bool zip64 : {false, true}) {
    SCOPED_TRACE(zip64);
    auto refused = unzipData(makeZip(entries, true, zip64), dir.path() / "refused", kDefaultZipMaxTotalBytes, 50);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, kZipErrorTooManyEntries);
    // Not even the destination folder may exist, so the refusal has to come before anything is
    // created.
    EXPECT_FALSE(files::exists(dir.path() / "refused"));
  }
  EXPECT_EQ(files::list(dir.path()), (std::vector<std::string>{"fits"}));
}

// A stored archive in the zip64 form other tools write: every size and
// offset of the directory lies in its zip64 field (the 32-bit ones hold the
// mark), and a zip64 end record gives the directory.
Data zip64Archive(const std::vector<std::pair<std::string, Data>>& entries) {
  // Local headers and contents go straight into out, while the directory grows apart in central,
  // because it has to follow the last entry.
  Data out, central;
  // Writes the low byte first, as zip needs: 0x04034b50 in four bytes becomes 50 4b 03 04.
  auto put = [](Data& d, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) d.push_back(static_cast<char>(v >> (8 * i)));
  };
  for (const auto& [name, content] : entries) {
    // Taken before the header is written, since the directory must point at the header and not at
    // the content.
    const std::uint64_t offset = out.size();
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
    put(out, 0x04034b50, 4), put(out, 45, 2), put(out, 0, 2), put(out, 0, 2), put(out, 0, 4), put(out, crc, 4);
    // Both 32-bit sizes hold the mark that sends a reader to the extra field. Its length of 20 is
    // a 4-byte tag and length plus two 8-byte sizes.
    put(out, 0xFFFFFFFF, 4), put(out, 0xFFFFFFFF, 4), put(out, name.size(), 2), put(out, 20, 2);
    out += name;
    put(out, 1, 2), put(out, 16, 2), put(out, content.size(), 8), put(out, content.size(), 8);
    out += content;
    put(central, 0x02014b50, 4), put(central, 45, 2), put(central, 45, 2), put(central, 0, 2), put(central, 0, 2);
    put(central, 0, 4), put(central, crc, 4), put(central, 0xFFFFFFFF, 4), put(central, 0xFFFFFFFF, 4);
    // The extra field is 28 bytes here: 4 for tag and length, then 24 for two sizes and the
    // offset. These lengths must match what is written after the name, or a reader loses its
    // place.
    put(central, name.size(), 2), put(central, 28, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2);
    put(central, 0, 4), put(central, 0xFFFFFFFF, 4);
    central += name;
    put(central, 1, 2), put(central, 24, 2), put(central, content.size(), 8), put(central, content.size(), 8);
    put(central, offset, 8);
  }
  // Both positions, this one and end64, are read from out's length just before the part they point
  // to is appended, so the order of these lines matters.
  const std::uint64_t directory = out.size(), count = entries.size();
  out += central;
  const std::uint64_t end64 = out.size();
  // The record is 56 bytes long, and its size field leaves out the first 12, which gives 44.
  put(out, 0x06064b50, 4), put(out, 44, 8), put(out, 45, 2), put(out, 45, 2), put(out, 0, 4), put(out, 0, 4);
  put(out, count, 8), put(out, count, 8), put(out, central.size(), 8), put(out, directory, 8);
  put(out, 0x07064b50, 4), put(out, 0, 4), put(out, end64, 8), put(out, 1, 4);
  // The ordinary end record still closes the archive, with its counts, size and offset all set to
  // the mark.
  put(out, 0x06054b50, 4), put(out, 0, 2), put(out, 0, 2), put(out, 0xFFFF, 2), put(out, 0xFFFF, 2);
  put(out, 0xFFFFFFFF, 4), put(out, 0xFFFFFFFF, 4), put(out, 0, 2);
  return out;
}

TEST(Zip, Zip64ArchiveUnpacksAndKeepsEveryCheck) {
  zvtest::TempDir dir;
  Data zip = zip64Archive({{"strings/en.txt", "hello"}, {"b.txt", std::string(3000, 'b')}});
  auto unpacked = unzipData(zip, dir.path() / "out");
  ASSERT_FALSE(unpacked.error) << unpacked.error->message;
  EXPECT_EQ(slurp(dir.path() / "out/strings/en.txt"), "hello");
  EXPECT_EQ(slurp(dir.path() / "out/b.txt"), std::string(3000, 'b'));
  // The writer's own zip64 form too.
  auto own = unzipData(makeZip({{"a.txt", "own"}}, true, true), dir.path() / "own");
  ASSERT_FALSE(own.error) << own.error->message;
  EXPECT_EQ(slurp(dir.path() / "own/a.txt"), "own");

  // Each case must end in its own error code. The size case reuses the good archive, whose 5 +
  // 3000 bytes exceed its cap of 1000.
  struct Case {
    const char* what;
    Data zip;
    std::uint64_t cap;
    int code;
  } refused[] = {
      {"outside", zip64Archive({{"../evil.txt", "evil"}}), kDefaultZipMaxTotalBytes, kZipErrorUnsafeEntry},
      {"over the size cap", zip, 1000, kZipErrorTooLarge},
      {"damaged", [&] {
         Data d = zip;
         // The first "hello" is the stored content, as no entry name contains it, so only the
         // checksum stops matching.
         d[d.find("hello")] = 'H';
         return d;
       }(), kDefaultZipMaxTotalBytes, kZipErrorUnreadable},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    auto result = unzipData(c.zip, dir.path() / "refused", c.cap);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, c.code) << result.error->message;
    EXPECT_TRUE(tree(dir.path() / "refused").empty());
  }
  // Checks names and not an exact list, so it holds whether or not a refused unpack left an empty
  // destination folder.
  for (const auto& name : files::list(dir.path())) EXPECT_EQ(name.find(".unzipping-"), std::string::npos) << name;
}

TEST(Zip, LeftoversOfAnUnpackCutShortAreRemoved) {
  zvtest::TempDir dir;
  const fs::path destination = dir.path() / "tmp";
  ASSERT_TRUE(files::writeAtomically(destination / "kept.txt", "kept"));
  // Staging folders are named after the destination, with ".unzipping-" and a suffix added. These
  // two stand for an unpack stopped while writing entries and one stopped while files were set
  // aside.
  ASSERT_TRUE(files::writeAtomically(dir.path() / "tmp.unzipping-123" / "entries" / "half.txt", "half"));
  ASSERT_TRUE(files::writeAtomically(dir.path() / "tmp.unzipping-456" / "replaced" / "0", "aside"));
  ASSERT_TRUE(files::writeAtomically(dir.path() / "other.unzipping-1" / "x", "not ours"));
  removeUnzipLeftovers(destination);
  // The other folder stays because its name starts with another destination's name, and "tmp"
  // stays because it lacks the ".unzipping-" part.
  EXPECT_EQ(files::list(dir.path()), (std::vector<std::string>{"other.unzipping-1", "tmp"}));
  EXPECT_EQ(slurp(destination / "kept.txt"), "kept");
}

}  // namespace
}  // namespace platform

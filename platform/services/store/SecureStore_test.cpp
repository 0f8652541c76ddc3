/*
 * Checks the secret store through its public calls and by looking at the file beneath it: its
 * mode, its contents and its neighbours in the folder. Reads give an optional value and changes an
 * optional error, so EXPECT_FALSE on a get means absent and ASSERT_FALSE on a set means success.
 */
#include "platform/services/store/SecureStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"

namespace platform {
namespace {

mode_t modeOf(const fs::path& p) {
  // Zeroed first, so a failed stat yields mode 0 and not leftover memory. The mask drops the file
  // type bits and keeps the permissions.
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

TEST(SecureStore, KeepsItemsByServiceAndNameAcrossInstances) {
  auto store = SecureStore::standard();
  EXPECT_FALSE(store.get("twitter", "authData"));
  ASSERT_FALSE(store.set("twitter", "authData", "oauth_token=abc&secret=def"));
  ASSERT_FALSE(store.set("facebook", "access_token", "tok"));
  ASSERT_FALSE(store.set("twitter", "authData", "replaced"));
  // The zero and 0xFF bytes are not plain text and test the hex encoding; the length is needed
  // because of the leading zero.
  std::string binary("\0\xff\x01", 3);
  ASSERT_FALSE(store.set("raw", "bytes", binary));

  auto again = SecureStore::standard();
  EXPECT_EQ(again.get("twitter", "authData"), "replaced");
  EXPECT_EQ(again.get("facebook", "access_token"), "tok");
  EXPECT_EQ(again.get("raw", "bytes"), binary);
  // The name authData exists under twitter alone, so a lookup must match the service too.
  EXPECT_FALSE(again.get("facebook", "authData"));
}

TEST(SecureStore, FileAndFolderAreReadableByTheUserAloneEvenWithAnOpenUmask) {
  // With no umask, the modes seen are exactly those the store asked for. The mask belongs to the
  // whole process, so it is put back before an assertion can leave the test.
  mode_t old = ::umask(0);
  auto store = SecureStore::standard();
  auto err = store.set("reservation", "session", "s3cr3t");
  ::umask(old);
  ASSERT_FALSE(err);
  EXPECT_EQ(modeOf(store.file()), 0600u);
  EXPECT_EQ(modeOf(store.file().parent_path()), 0700u);
}

TEST(SecureStore, NeverLogsValues) {
  LogCapture log;
  auto store = SecureStore::standard();
  ASSERT_FALSE(store.set("svc", "name", "TOPSECRET-VALUE"));
  store.get("svc", "name");
  // Damaging the file sends the next get down its logging path, with the secret among the bytes it
  // has just read.
  ASSERT_TRUE(files::writeAtomically(store.file(), "garbage TOPSECRET-VALUE"));
  store.get("svc", "name");
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("TOPSECRET"), std::string::npos) << line;
}

TEST(SecureStore, DeletesOnRequest) {
  auto store = SecureStore::standard();
  ASSERT_FALSE(store.set("facebook", "access_token", "a"));
  ASSERT_FALSE(store.set("facebook", "exp_date", "b"));
  ASSERT_FALSE(store.set("twitter", "authData", "c"));
  ASSERT_FALSE(store.remove("facebook", "access_token"));
  ASSERT_FALSE(store.remove("facebook", "never-there"));
  EXPECT_FALSE(store.get("facebook", "access_token"));
  EXPECT_EQ(store.get("facebook", "exp_date"), "b");
  ASSERT_FALSE(store.removeAll("facebook"));
  EXPECT_FALSE(store.get("facebook", "exp_date"));
  EXPECT_EQ(store.get("twitter", "authData"), "c");
  auto contents = files::read(store.file());
  ASSERT_TRUE(contents);
  // Service names are stored as plain text and just the values as hex, so this search would find a
  // leftover item.
  EXPECT_EQ(contents->find("facebook"), std::string::npos);
}

TEST(SecureStore, UnreadableFileIsSetAsideNotOverwritten) {
  auto store = SecureStore::standard();
  ASSERT_TRUE(files::createDirectories(store.file().parent_path()));
  ASSERT_TRUE(files::writeAtomically(store.file(), "{not json"));
  // A get reports the value as absent and leaves the file alone; the set that follows moves it.
  EXPECT_FALSE(store.get("a", "b"));
  ASSERT_FALSE(store.set("a", "b", "c"));
  EXPECT_EQ(store.get("a", "b"), "c");
  bool setAside = false;
  for (const auto& name : files::list(store.file().parent_path())) {
    // The name ends in a time, so just its start is compared.
    if (name.rfind("items.json.corrupt-", 0) == 0) {
      setAside = true;
      EXPECT_EQ(files::read(store.file().parent_path() / name), "{not json");
    }
  }
  EXPECT_TRUE(setAside);
}

}  // namespace
}  // namespace platform

/*
 * Checks push registration from the outside: a recording delegate is registered, the main loop is
 * run until idle, and the recorded tokens and errors are compared. The tests share the one
 * process-wide registry, so they count on its mask and failure being reset between them.
 */
#include "platform/services/system/PushRegistry.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "testing/TempDir.h"

namespace platform {
namespace {

// Keeps results in order of arrival, so a test can match them to its registrations by index.
struct PushRecorder : PushRegistryDelegate {
  std::vector<Data> tokens;
  std::vector<Error> errors;
  void didRegisterForRemoteNotificationsWithDeviceToken(const Data& t) override { tokens.push_back(t); }
  void didFailToRegisterForRemoteNotificationsWithError(const Error& e) override { errors.push_back(e); }
};

TEST(PushRegistry, DeliversAStable32ByteTokenOnTheMainLoop) {
  auto d = std::make_shared<PushRecorder>();
  PushRegistry::shared().registerForRemoteNotificationTypes(7, d);
  // The result is only posted to the main loop, so nothing may arrive before the loop runs.
  EXPECT_TRUE(d->tokens.empty());
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(d->tokens.size(), 1u);
  EXPECT_EQ(d->tokens[0].size(), 32u);
  EXPECT_EQ(PushRegistry::shared().enabledRemoteNotificationTypes(), 7);

  PushRegistry::shared().registerForRemoteNotificationTypes(kRemoteNotificationBadge, d);
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(d->tokens.size(), 2u);
  EXPECT_EQ(d->tokens[1], d->tokens[0]);

  // Kept on disk for the next launch, whether or not its write had landed.
  PushRegistry::shared().waitForTokenWrites();
  EXPECT_EQ(files::read(AppFolders::root() / "Library" / "push-device-token"), std::optional<Data>(d->tokens[0]));
  // The wait let the background write finish and drop its pending entry, so this token is read
  // back from the file.
  PushRegistry::shared().registerForRemoteNotificationTypes(7, d);
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(d->tokens.size(), 3u);
  EXPECT_EQ(d->tokens[2], d->tokens[0]);
}

TEST(PushRegistry, EachDataRootHasItsOwnToken) {
  auto d = std::make_shared<PushRecorder>();
  PushRegistry::shared().registerForRemoteNotificationTypes(7, d);
  RunLoop::main().runUntilIdle();
  zvtest::TempDir other;
  fs::path previous = AppFolders::root();
  // The token's path is derived from the root at each registration, so a new root has no pending
  // entry or file and a fresh token is made.
  AppFolders::setRoot(other.path());
  PushRegistry::shared().registerForRemoteNotificationTypes(7, d);
  RunLoop::main().runUntilIdle();
  PushRegistry::shared().waitForTokenWrites();  // into other, before it goes
  AppFolders::setRoot(previous);
  ASSERT_EQ(d->tokens.size(), 2u);
  EXPECT_NE(d->tokens[0], d->tokens[1]);
}

TEST(PushRegistry, DisabledOrEmptyMaskFails) {
  auto d = std::make_shared<PushRecorder>();
  // Fails on its mask alone, as the registry is still enabled here; the next one has a valid mask
  // and fails because of setEnabled(false).
  PushRegistry::shared().registerForRemoteNotificationTypes(0, d);
  PushRegistry::shared().setEnabled(false);
  PushRegistry::shared().registerForRemoteNotificationTypes(7, d);
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(d->tokens.empty());
  ASSERT_EQ(d->errors.size(), 2u);
  EXPECT_EQ(d->errors[1].domain, kPushErrorDomain);
  // The mask is stored only when a registration succeeds, so two failures leave it at 0.
  EXPECT_EQ(PushRegistry::shared().enabledRemoteNotificationTypes(), 0);
}

TEST(PushRegistry, DelegateThatIsGoneIsNotCalled) {
  auto d = std::make_shared<PushRecorder>();
  PushRegistry::shared().registerForRemoteNotificationTypes(7, d);
  // The registry holds only a weak pointer, so this frees the recorder while its callback is still
  // queued.
  d.reset();
  EXPECT_NO_FATAL_FAILURE(RunLoop::main().runUntilIdle());
}

TEST(PushRegistry, TokenDescriptionGroupsFourBytes) {
  Data token;
  // Multiples of 8 from 0x00 to 0xf8 give 32 distinct bytes, so a swapped or lost byte shows.
  for (int i = 0; i < 32; ++i) token += static_cast<char>(i * 8);
  EXPECT_EQ(PushRegistry::tokenDescription(token),
            "<00081018 20283038 40485058 60687078 80889098 a0a8b0b8 c0c8d0d8 e0e8f0f8>");
  // 0xAB is negative where char is signed; read as unsigned it splits into 10 and 11, giving "ab".
  EXPECT_EQ(PushRegistry::tokenDescription(Data("\xAB", 1)), "<ab>");
}

}  // namespace
}  // namespace platform

/*
 * Runs UserDefaults against real files, usually by filling one instance in an inner block and
 * reading the result afterwards. The block's end is part of each such test, because the destructor
 * saves whatever is still unsaved. Files meant to be damaged are written before the instance is
 * made, as loading happens in the constructor. Each TempDir is declared ahead of the instances
 * using it, so it outlives their last save. The save-timing test also drives the shared main run
 * loop, and the last test uses the process-wide standard instance.
 */
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "testing/TempDir.h"

namespace platform {
namespace {

TEST(UserDefaults, ValuesRoundTripThroughTheFile) {
  zvtest::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  {
    UserDefaults d(file);
    d.setString("name", "Ada");
    d.setInteger("visits", 12);
    d.setBool("push", true);
    d.setObject("recent", Value::array({"a", "b"}));
    d.setString("gone", "soon");
    // Setting null takes the removal path, so the key goes instead of being stored as null.
    d.setObject("gone", nullptr);
    d.setString("removed", "soon");
    d.removeObjectForKey("removed");
    EXPECT_TRUE(d.synchronize());
    // Set after the explicit save, so only the destructor can bring it to the file.
    d.setString("late", "saved when it goes");
  }
  UserDefaults again(file);
  EXPECT_FALSE(again.loadError());
  EXPECT_EQ(again.stringForKey("name"), "Ada");
  EXPECT_EQ(again.integerForKey("visits"), 12);
  EXPECT_EQ(again.stringForKey("visits"), "12");
  EXPECT_TRUE(again.boolForKey("push"));
  EXPECT_EQ(again.objectForKey("recent"), Value::array({"a", "b"}));
  // This must come after the objectForKey check above: a typed read of a list erases it from the
  // instance and marks it for saving.
  EXPECT_EQ(again.stringForKey("recent"), "");
  EXPECT_EQ(again.stringForKey("late"), "saved when it goes");
  EXPECT_FALSE(again.hasKey("gone"));
  EXPECT_FALSE(again.hasKey("removed"));
  EXPECT_TRUE(again.objectForKey("never").is_null());
}

TEST(UserDefaults, RegisteredDefaultsAnswerWhereNothingIsStoredAndAreNeverSaved) {
  zvtest::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  {
    UserDefaults d(file);
    d.registerDefaults({{"sound", true}, {"volume", 5}});
    // Registering merges key by key: volume goes from 5 to 7 while sound stays registered.
    d.registerDefaults({{"volume", 7}});
    EXPECT_TRUE(d.hasKey("sound"));
    EXPECT_EQ(d.integerForKey("volume"), 7);
    d.setInteger("volume", 2);
    EXPECT_EQ(d.integerForKey("volume"), 2);
    // Only the stored 2 is removed, which uncovers the registered 7 again.
    d.removeObjectForKey("volume");
    EXPECT_EQ(d.integerForKey("volume"), 7);
    d.setString("stored", "yes");
  }
  auto written = parseJson(*files::read(file));
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, (Value{{"stored", "yes"}}));
}

// A list or a record where one value is read (a file edited by hand, an
// older version's layout) is dropped, and the registered default answers
// from then on, in this launch and the next; a value of another scalar type
// is read as it can be and kept.
TEST(UserDefaults, AValueNoTypedReadCanReadIsDroppedForTheDefault) {
  zvtest::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  ASSERT_TRUE(files::writeAtomically(
      file, R"({"volume": [1, 2], "name": {"first": "Ada"}, "ratio": [], "push": {}, "visits": "12", "kept": [3]})"));
  {
    UserDefaults d(file);
    d.registerDefaults({{"volume", 7}, {"name", "guest"}, {"ratio", 0.5}, {"push", true}});
    // Each of these four reads erases the stored list or record, empty ones included, and then
    // answers from the registered values. The erasures reach the file when the block ends.
    EXPECT_EQ(d.integerForKey("volume"), 7);
    EXPECT_EQ(d.stringForKey("name"), "guest");
    EXPECT_EQ(d.doubleForKey("ratio"), 0.5);
    EXPECT_TRUE(d.boolForKey("push"));
    // Text is a scalar, so it is converted for the caller only; the file checked below still holds
    // "12" as text.
    EXPECT_EQ(d.integerForKey("visits"), 12);
    EXPECT_EQ(d.objectForKey("kept"), Value::array({3})) << "a list read as a list stays";
  }
  auto written = parseJson(*files::read(file));
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, (Value{{"visits", "12"}, {"kept", Value::array({3})}}));
}

// Read in place, a key answers what objectForKey gives: stored over
// registered, null where neither has it.
TEST(UserDefaults, ReadInPlaceAnswersAsACopyWould) {
  zvtest::TempDir dir;
  UserDefaults d(dir.path() / "prefs.json");
  d.registerDefaults({{"volume", 7}, {"sound", true}});
  d.setObject("tabs", Value::array({{{"tab_id", "3"}}}));
  d.setInteger("volume", 2);
  // The four keys cover the lookup's outcomes: stored only, stored over registered, registered
  // only, and neither.
  for (const char* key : {"tabs", "volume", "sound", "never"}) {
    EXPECT_EQ(d.read(key, [](const Value& v) { return v; }), d.objectForKey(key)) << key;
    EXPECT_EQ(d.read(key, [](const Value& v) { return v.is_null(); }), !d.hasKey(key)) << key;
  }
}

TEST(UserDefaults, UnreadableFileIsMovedAsideAndReported) {
  // None of these yields a single member. An empty file counts as unreadable, not as missing, and
  // valid JSON fails too when its top level is not an object.
  const Data contents[] = {"{not json", "", "[1,2]", "null", "\xff\xfe"};
  for (const auto& bytes : contents) {
    SCOPED_TRACE(bytes);
    zvtest::TempDir dir;
    const auto file = dir.path() / "prefs.json";
    ASSERT_TRUE(files::writeAtomically(file, bytes));
    LogCapture log;
    UserDefaults d(file);
    ASSERT_TRUE(d.loadError());
    EXPECT_TRUE(log.contains("could not be read"));
    EXPECT_FALSE(d.hasKey("anything"));

    auto names = files::list(dir.path());
    // Nothing was kept, so nothing is waiting to be saved and the renamed copy is alone in the
    // folder until the save below.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with("prefs.json.corrupt-"));
    EXPECT_NE(d.loadError()->message.find(names[0]), std::string::npos);
    EXPECT_EQ(files::read(dir.path() / names[0]), bytes);

    d.setString("fresh", "start");
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(files::list(dir.path()).size(), 2u);  // the set-aside copy stays
  }
}

// For example, a depth of 3 gives "[[[]]]".
std::string nestedText(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A tab list as deep as a reply may be once sat one level deeper inside the
// file, which was then refused whole at the next launch.
TEST(UserDefaults, ReplyNestedToTheLimitSurvivesTheNextLaunch) {
  zvtest::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  // One list of one descriptor whose "sub" goes down to the deepest level a reply may have.
  auto tabs = parseJson(R"([{"ViewController":"Deep","sub":)" + nestedText(kMaxJsonDepth - 2) + "}]");
  ASSERT_TRUE(tabs);
  // The outer list and its record add two levels to the kMaxJsonDepth - 2 inside. The file's own
  // object adds one more, which does no harm because the loader parses each member's value
  // separately.
  ASSERT_EQ(nestingDepth(*tabs), kMaxJsonDepth);
  {
    UserDefaults d(file);
    d.setObject("settings", Value{{"AppName", "Kept"}});
    d.setObject("tabs", *tabs);
    d.setString("deviceToken", "abc123");
    d.setBool("promptedForMailingList", true);
    ASSERT_TRUE(d.synchronize());
  }
  UserDefaults again(file);
  // The message is streamed only when the check fails, which is when the error is there to
  // dereference.
  EXPECT_FALSE(again.loadError()) << again.loadError()->message;
  EXPECT_EQ(again.objectForKey("tabs"), *tabs);
  EXPECT_EQ(again.stringForKey("deviceToken"), "abc123");
  EXPECT_TRUE(again.boolForKey("promptedForMailingList"));
  EXPECT_EQ(again.objectForKey("settings"), (Value{{"AppName", "Kept"}}));
}

TEST(UserDefaults, OneUnreadableValueCostsOnlyItsKey) {
  // The key "c" holds closing brackets and an escaped quote, to show that the scan for a value's
  // end skips over strings. In the last two rows lost is empty though loading still reports an
  // error: a value cut short ends the reading before its key is noted, and trailing bytes leave
  // every member readable.
  struct Case {
    const char* what;
    Data bytes;
    Value kept;
    std::vector<std::string> lost;
  } cases[] = {
      {"too deep", R"({"settings":{"AppName":"Kept"},"tabs":)" + nestedText(kMaxJsonDepth + 1) + R"(,"deviceToken":"abc"})",
       Value{{"settings", {{"AppName", "Kept"}}}, {"deviceToken", "abc"}}, {"tabs"}},
      {"bad value", R"({"a":1,"b":[1,,2],"c":"} \" ]","d":nope,"e":true})", Value{{"a", 1}, {"c", "} \" ]"}, {"e", true}},
       {"b", "d"}},
      {"cut short", R"({"a":[1,{"x":"]"}],"b":{"c":[1,2)", Value{{"a", Value::array({1, {{"x", "]"}}})}}, {}},
      {"trailing bytes", R"({"a":1} junk)", Value{{"a", 1}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::TempDir dir;
    const auto file = dir.path() / "prefs.json";
    ASSERT_TRUE(files::writeAtomically(file, c.bytes));
    LogCapture log;
    {
      UserDefaults d(file);
      ASSERT_TRUE(d.loadError());
      for (const auto& key : c.lost) EXPECT_NE(d.loadError()->message.find(key), std::string::npos) << key;
      for (const auto& [key, value] : c.kept.items()) EXPECT_EQ(d.objectForKey(key), value) << key;
      for (const auto& key : c.lost) EXPECT_FALSE(d.hasKey(key)) << key;
      // The file as it was stays for a developer; the kept values are saved anew.
      auto names = files::list(dir.path());
      // The kept values are only marked for saving at load, so the original name stays free until
      // d is destroyed.
      ASSERT_EQ(names.size(), 1u);
      EXPECT_EQ(files::read(dir.path() / names[0]), c.bytes);
    }
    UserDefaults again(file);
    // The first instance's destructor wrote the kept values as a whole, well-formed object, so
    // this load finds nothing to report.
    EXPECT_FALSE(again.loadError());
    for (const auto& [key, value] : c.kept.items()) EXPECT_EQ(again.objectForKey(key), value) << key;
  }
}

TEST(UserDefaults, ValueTooDeepForTheFileIsNotStored) {
  zvtest::TempDir dir;
  UserDefaults d(dir.path() / "prefs.json");
  d.setString("tabs", "earlier");
  Value deep = Value::array();
  // The empty list already has depth 1 and each of the kMaxJsonDepth rounds wraps it once more,
  // ending one level past the limit.
  for (int i = 1; i < kMaxJsonDepth + 1; ++i) deep = Value::array({std::move(deep)});
  ASSERT_EQ(nestingDepth(deep), kMaxJsonDepth + 1);
  LogCapture log;
  d.setObject("tabs", deep);
  // The refusal comes before the stored values are touched, so the old value isn't lost with the
  // new one.
  EXPECT_EQ(d.stringForKey("tabs"), "earlier");
  EXPECT_TRUE(log.contains("nests deeper"));
}

TEST(UserDefaults, TwoCorruptLoadsKeepBothCopies) {
  zvtest::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  // Both loads can fall within the same second and so get the same time stamp; the second copy
  // then takes a "-1" suffix instead of replacing the first.
  for (const char* bytes : {"{first", "{second"}) {
    ASSERT_TRUE(files::writeAtomically(file, bytes));
    LogCapture quiet;
    UserDefaults d(file);
    EXPECT_TRUE(d.loadError());
  }
  EXPECT_EQ(files::list(dir.path()).size(), 2u);
}

TEST(UserDefaults, TextThatIsNotUtf8IsSavedNotThrown) {
  zvtest::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  {
    UserDefaults d(file);
    d.setString("city", "Bras\xedlia");  // Latin-1, as some servers send it
    EXPECT_TRUE(d.synchronize());
  }
  UserDefaults again(file);
  EXPECT_FALSE(again.loadError());
  // The lone byte 0xED is replaced by U+FFFD, three bytes in UTF-8, when the text is made for the
  // file.
  EXPECT_EQ(again.stringForKey("city"), "Bras\xEF\xBF\xBDlia");
}

TEST(UserDefaults, SavesAskedForInOneTurnLandAfterItWholeAndDurable) {
  zvtest::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  auto& loop = RunLoop::main();
  UserDefaults* saving = nullptr;
  // Reads through a fresh instance, so the answer comes from the file and not from d's memory.
  // Queued writes must land first, hence the wait while d exists.
  auto stored = [&](const std::string& key) {
    if (saving) saving->waitForSaves();
    return UserDefaults(file).stringForKey(key);
  };
  {
    UserDefaults d(file);
    saving = &d;
    d.setString("appCode", "demo");
    d.setNeedsSave();
    d.setString("tabs", "five");
    // This finds the first request still pending and queues nothing. Its value is saved all the
    // same, because the values are copied when the task runs, not when it is asked for.
    d.setNeedsSave();
    EXPECT_FALSE(std::filesystem::exists(file)) << "written before the turn ended";
    loop.runUntilIdle();
    EXPECT_EQ(stored("appCode"), "demo");
    EXPECT_EQ(stored("tabs"), "five");
    // Written by rename: nothing but the file itself in its folder.
    int entries = 0;
    // Any stray entry adds 100, so the total is 1 only when the file is there alone.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.path() != file ? 100 : 1;
    EXPECT_EQ(entries, 1);

    // A later turn saves again.
    d.setString("tabs", "six");
    d.setNeedsSave();
    loop.runUntilIdle();
    EXPECT_EQ(stored("tabs"), "six");

    // A save the loop dropped unrun does not stop the next one.
    d.setString("tabs", "seven");
    d.setNeedsSave();
    // Dropping the task releases the token it held, which is what lets the next setNeedsSave queue
    // a new one.
    loop.reset(loop.clockPtr());
    d.setString("tabs", "eight");
    d.setNeedsSave();
    loop.runUntilIdle();
    EXPECT_EQ(stored("tabs"), "eight");

    // A save written at once never lands before, and so under, one queued earlier.
    for (int round = 0; round < 20; ++round) {
      d.setString("tabs", "queued");
      d.setNeedsSave();
      loop.runUntilIdle();
      d.setString("tabs", "at once " + std::to_string(round));
      // Running the loop has handed "queued" to the background writer, and synchronize waits for
      // that before writing. Without the wait the older text could land last; the rounds give that
      // ordering repeated chances to show.
      EXPECT_TRUE(d.synchronize());
      EXPECT_EQ(stored("tabs"), "at once " + std::to_string(round));
    }

    // Going away with a save queued: saved on the way out, the queued task harmless.
    d.setString("tabs", "nine");
    d.setNeedsSave();
  }
  // The helper would otherwise call waitForSaves on the destroyed d.
  saving = nullptr;
  EXPECT_EQ(stored("tabs"), "nine");
  // The leftover task finds its alive token expired and returns without using the instance.
  loop.runUntilIdle();
  EXPECT_EQ(stored("tabs"), "nine");
}

TEST(UserDefaults, StandardLivesInPreferences) {
  auto& standard = UserDefaults::standard();
  EXPECT_EQ(standard.file(), AppFolders::preferences() / "defaults.json");
  standard.setString("k", "v");
  EXPECT_TRUE(standard.synchronize());
  // This destroys the instance, so the reference above must not be used again; the next standard()
  // call builds a new one from the file.
  UserDefaults::resetStandard();
  EXPECT_EQ(UserDefaults::standard().stringForKey("k"), "v");
}

}  // namespace
}  // namespace platform

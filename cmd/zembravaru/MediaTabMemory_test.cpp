// The music and podcast tabs opened and left many times, as a person would,
// through the tab bar's More list on a phone and a tablet and through the
// grid's More tile: what a closed tab's list showed does not stay alive, so
// the memory of the app stays flat however often the tabs are visited.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/ZAHomeViewController.h"
#include "app/testing/AppTestServer.h"
#include "app/testing/LaunchedApp.h"
#include "cmd/zembravaru/FeatureScreens.h"
#include "platform/foundation/Activity.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TableViewCell.h"
#include "testing/Golden.h"

namespace {

using platform::Value;

struct Case {
  const char* name;
  const char* tab;   // the row of the More list that opens it
  const char* cell;  // the class of the list's rows
  bool tablet;
  bool grid;
};

// A person's visit: the tab opens from the More list, its rows come, and it
// plays a second before it is left.
bool open(platform::Driver& driver, const Case& c) {
  auto& loop = platform::RunLoop::main();
  if (!driver.tap(c.tab)) return false;
  if (!loop.runUntil([&] { return !driver.findAllOfClass(c.cell).empty(); }, zvtest::kNetworkPatience)) return false;
  // The list's header picture is asked for after its rows show, and its
  // deadline runs on the loop's clock: the clock moves on only once the
  // picture is in, as it would for a person whose second passes in real time.
  if (!loop.runUntil(
          [&] {
            loop.runUntilIdle();
            return platform::activity::pending() == 0;
          },
          zvtest::kNetworkPatience))
    return false;
  loop.advance(platform::Duration(1.0));
  return true;
}

bool leave(platform::Driver& driver, const Case& c) {
  auto& loop = platform::RunLoop::main();
  // The grid's panel closes by its header's back button; the tab bar's More list pops.
  const bool left = c.grid ? bool(driver.tap("Back")) : bool(driver.goBack());
  loop.runUntilIdle();
  loop.advance(platform::Duration(1.0));
  return left;
}

// The list as it shows, without the mini player's bar (tag 11111) lying over
// it: the bar's time moves on with the player's own threads.
std::string listTree(const platform::Driver& driver) {
  std::istringstream lines(driver.tree());
  std::string kept;
  std::size_t skipDeeperThan = std::string::npos;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t depth = line.find_first_not_of(' ');
    if (skipDeeperThan != std::string::npos && depth > skipDeeperThan) continue;
    skipDeeperThan = std::string::npos;
    if (line.find(" #11111") != std::string::npos) {
      skipDeeperThan = depth;
      continue;
    }
    kept += line + "\n";
  }
  return kept;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MediaTabMemory : public ::testing::TestWithParam<Case> {};

TEST_P(MediaTabMemory, ALeftTabKeepsNoneOfTheRowsItShowed) {
  const Case& c = GetParam();
  constexpr int kVisits = 30;
  registerFeatureScreens();
  platform::Device::setProfile(c.tablet ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone());
  zvtest::AppTestServer fixture("venue");
  if (c.grid) {
    std::ifstream in(fixture.fixtures() / "venue" / "settings.json");
    Value settings = Value::parse(in);
    auto& business = settings.at(0);
    business["NewNav"] = "yes";
    business["rows"] = "1";
    business["cols"] = "3";
    business["moreButtonNavigation"] = "YES";
    business["tab_showtext"] = "1";
    fixture.writeFixture("venue/settings.json", settings.dump());
  }
  zvtest::LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  auto& loop = platform::RunLoop::main();
  platform::Driver driver;
  if (c.grid) {
    // The home's menu sweeps in with two 2.0 s animations before its tiles take taps.
    ASSERT_TRUE(shell.root()->homeViewController);
    loop.runUntilIdle();
    loop.advance(platform::Duration(4.5));
  }
  ASSERT_TRUE(driver.tap("More")) << driver.tree();
  loop.runUntilIdle();

  // Every row cell any visit showed, held weakly: what is still alive at the
  // end is what the app kept.
  std::set<std::weak_ptr<platform::View>, std::owner_less<std::weak_ptr<platform::View>>> shown;
  std::size_t mostAtOnce = 0;
  for (int visit = 0; visit < kVisits; ++visit) {
    ASSERT_TRUE(open(driver, c)) << "visit " << visit;
    auto cells = driver.findAllOfClass(c.cell);
    mostAtOnce = std::max(mostAtOnce, cells.size());
    for (const auto& cell : cells) shown.insert(cell);
    if (visit == kVisits - 1) {
      // The rows' pictures in (their reads end in real time, past the clock's second).
      ASSERT_TRUE(loop.runUntil(
          [&] {
            loop.runUntilIdle();
            return platform::activity::pending() == 0;
          },
          zvtest::kNetworkPatience));
      // The last visit's rows, in cells used many times over, show as new ones would.
      EXPECT_GOLDEN(listTree(driver), std::string("media-tab-") + c.name);
    }
    ASSERT_TRUE(leave(driver, c)) << "visit " << visit;
  }
  EXPECT_GT(mostAtOnce, 1u);
  std::size_t alive = 0;
  for (const auto& cell : shown) alive += !cell.expired();
  // The list's own screenful and its pool at most, not a screenful a visit.
  EXPECT_LE(alive, 2 * mostAtOnce) << shown.size() << " row cells shown in " << kVisits << " visits";
}

INSTANTIATE_TEST_SUITE_P(TabBarAndGrid, MediaTabMemory,
                         ::testing::Values(Case{"music-phone", "Music", "MusicTableCell", false, false},
                                           Case{"podcast-phone", "Podcast", "PodCastTableCell", false, false},
                                           Case{"music-tablet", "Music", "MusicTableCell", true, false},
                                           Case{"podcast-tablet", "Podcast", "PodCastTableCell", true, false},
                                           Case{"music-grid", "Music", "MusicTableCell", false, true},
                                           Case{"podcast-grid-tablet", "Podcast", "PodCastTableCell", true, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.name;
                           for (auto& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace

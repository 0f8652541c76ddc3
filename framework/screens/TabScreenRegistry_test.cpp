#include "framework/screens/TabScreenRegistry.h"

#include <gtest/gtest.h>

#include "framework/screens/AMMasterViewController.h"
#include "framework/screens/WebViewController.h"
#include "platform/ui/ClassRegistry.h"

namespace zv {
namespace {

using platform::Value;

class BaseScreen : public platform::ViewController {
 public:
  ZV_CLASS_NAME(BaseScreen, ViewController)
  int tab_id = 0;
  std::vector<std::string> rowsRun;
};

class DerivedScreen : public BaseScreen {
 public:
  ZV_CLASS_NAME(DerivedScreen, BaseScreen)
};

// A screen with another base before its registered one: its registered
// ancestors are found past the first base.
struct Extra {
  virtual ~Extra() = default;
  int extra = 0;
};
class MixedScreen : public Extra, public DerivedScreen {};

class ListScreen : public AMMasterViewController {
 public:
  ZV_CLASS_NAME(ListScreen, AMMasterViewController)
  long long tab_id = 0;
};

struct Registered {
  Registered() {
    TabScreenRegistry::add<BaseScreen>("BaseScreen", "ViewController",
                                       [](BaseScreen& s, const TabScreenRegistry::Tab& t) {
                                         s.rowsRun.push_back("base");
                                         s.tab_id = static_cast<int>(t.tab_id());
                                       });
    TabScreenRegistry::add<DerivedScreen>(
        "DerivedScreen", "BaseScreen",
        [](DerivedScreen& s, const TabScreenRegistry::Tab&) { s.rowsRun.push_back("derived"); });
    // Its own row overrides the list base's alternating colours, as a shop list does.
    TabScreenRegistry::add<ListScreen>("ListScreen", "AMMasterViewController",
                                       [](ListScreen& s, const TabScreenRegistry::Tab& t) {
                                         s.useAlternatingBackgroundColours = t.root.useAlternatingRowColours;
                                       });
  }
  ~Registered() {
    for (const char* name : {"BaseScreen", "DerivedScreen", "ListScreen"}) TabScreenRegistry::remove(name);
  }
};

class SomeCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(SomeCell, TableViewCell)
};

TEST(TabScreenRegistry, MakesOnlyRegisteredTabScreenClasses) {
  Registered registered;
  // A class the platform's view registry knows, which is no tab screen.
  platform::ClassRegistry::shared().add<SomeCell>("SomeCell", "TableViewCell");

  EXPECT_NE(std::dynamic_pointer_cast<DerivedScreen>(TabScreenRegistry::create("DerivedScreen")), nullptr);
  EXPECT_EQ(TabScreenRegistry::create("SomeCell"), nullptr);
  EXPECT_EQ(TabScreenRegistry::create("NoSuchViewController"), nullptr);
  EXPECT_EQ(TabScreenRegistry::create(""), nullptr);
  EXPECT_TRUE(TabScreenRegistry::isKindOf("DerivedScreen", "BaseScreen"));
  EXPECT_TRUE(TabScreenRegistry::isKindOf("DerivedScreen", "ViewController"));
  EXPECT_FALSE(TabScreenRegistry::isKindOf("BaseScreen", "DerivedScreen"));
  // By the classes themselves, not their registered parents: a list's
  // subclass, whatever name it was registered with, is a list.
  TabScreenRegistry::add<MixedScreen>("MixedScreen", "ViewController");
  EXPECT_TRUE(TabScreenRegistry::makesKindOf<AMMasterViewController>("ListScreen"));
  EXPECT_TRUE(TabScreenRegistry::makesKindOf<BaseScreen>("MixedScreen"));
  EXPECT_FALSE(TabScreenRegistry::isKindOf("MixedScreen", "BaseScreen"));
  EXPECT_FALSE(TabScreenRegistry::makesKindOf<AMMasterViewController>("DerivedScreen"));
  EXPECT_FALSE(TabScreenRegistry::makesKindOf<WebViewController>("NoSuchViewController"));
  TabScreenRegistry::remove("MixedScreen");

  TabScreenRegistry::remove("DerivedScreen");
  EXPECT_EQ(TabScreenRegistry::create("DerivedScreen"), nullptr);
  EXPECT_FALSE(TabScreenRegistry::contains("DerivedScreen"));
  platform::ClassRegistry::shared().remove("SomeCell");
}

TEST(TabScreenRegistry, RowsOfEveryMatchingClassRunBaseFirst) {
  Registered registered;
  RootControllerValues root;
  Value descriptor = {{"tab_id", "31"}};

  auto derived = std::dynamic_pointer_cast<DerivedScreen>(TabScreenRegistry::create("DerivedScreen"));
  TabScreenRegistry::applyRows(*derived, {descriptor, 0, root});
  EXPECT_EQ(derived->rowsRun, (std::vector<std::string>{"base", "derived"}));
  EXPECT_EQ(TabScreenRegistry::tabIdOf(*derived), 31);

  auto base = std::dynamic_pointer_cast<BaseScreen>(TabScreenRegistry::create("BaseScreen"));
  TabScreenRegistry::applyRows(*base, {descriptor, 0, root});
  EXPECT_EQ(base->rowsRun, (std::vector<std::string>{"base"}));

  root.useAlternatingRowColours = false;
  auto list = std::dynamic_pointer_cast<ListScreen>(TabScreenRegistry::create("ListScreen"));
  TabScreenRegistry::applyRows(*list, {descriptor, 0, root});
  EXPECT_FALSE(list->useAlternatingBackgroundColours);

  MixedScreen mixed;
  TabScreenRegistry::applyRows(mixed, {descriptor, 0, root});
  EXPECT_EQ(mixed.rowsRun, (std::vector<std::string>{"base", "derived"}));
  EXPECT_EQ(TabScreenRegistry::tabIdOf(mixed), 31);

  EXPECT_EQ(TabScreenRegistry::tabIdOf(platform::ViewController()), std::nullopt);
}

TEST(TabScreenRegistry, RegisteringANameAgainReplacesItsRow) {
  Registered registered;
  RootControllerValues root;
  // Screens of the class already built before the registration changes.
  auto before = std::dynamic_pointer_cast<DerivedScreen>(TabScreenRegistry::create("DerivedScreen"));
  TabScreenRegistry::applyRows(*before, {Value::object(), 0, root});
  ASSERT_EQ(before->rowsRun, (std::vector<std::string>{"base", "derived"}));

  TabScreenRegistry::add<BaseScreen>("BaseScreen", "ViewController", [](BaseScreen& s, const TabScreenRegistry::Tab&) {
    s.rowsRun.push_back("again");
  });
  auto screen = std::dynamic_pointer_cast<BaseScreen>(TabScreenRegistry::create("BaseScreen"));
  TabScreenRegistry::applyRows(*screen, {Value::object(), 0, root});
  EXPECT_EQ(screen->rowsRun, (std::vector<std::string>{"again"}));
  // Registered after the derived class now, so its row runs after the derived one's.
  auto derived = std::dynamic_pointer_cast<DerivedScreen>(TabScreenRegistry::create("DerivedScreen"));
  TabScreenRegistry::applyRows(*derived, {Value::object(), 0, root});
  EXPECT_EQ(derived->rowsRun, (std::vector<std::string>{"derived", "again"}));

  TabScreenRegistry::remove("DerivedScreen");
  auto after = std::make_shared<DerivedScreen>();
  TabScreenRegistry::applyRows(*after, {Value::object(), 0, root});
  EXPECT_EQ(after->rowsRun, (std::vector<std::string>{"again"}));
}

class RowlessScreen : public platform::ViewController {
 public:
  ZV_CLASS_NAME(RowlessScreen, ViewController)
  long long tab_id = 0;
};

// The tab id is read through what the registry holds now, for screens whose
// class was met before the registration changed too.
TEST(TabScreenRegistry, TabIdsFollowRegistrationChanges) {
  Registered registered;
  TabScreenRegistry::add<RowlessScreen>("RowlessScreen", "ViewController");
  RootControllerValues root;
  Value descriptor = {{"tab_id", "31"}};
  auto derived = std::dynamic_pointer_cast<DerivedScreen>(TabScreenRegistry::create("DerivedScreen"));
  TabScreenRegistry::applyRows(*derived, {descriptor, 0, root});
  auto rowless = std::dynamic_pointer_cast<RowlessScreen>(TabScreenRegistry::create("RowlessScreen"));
  rowless->tab_id = 9;
  EXPECT_EQ(TabScreenRegistry::tabIdOf(*derived), 31);
  EXPECT_EQ(TabScreenRegistry::tabIdOf(*rowless), 9);

  // Registered again as it was, as each launch does: the classes met before
  // keep their answers though the entries after the base's moved up.
  TabScreenRegistry::add<BaseScreen>("BaseScreen", "ViewController",
                                     [](BaseScreen& s, const TabScreenRegistry::Tab& t) {
                                       s.rowsRun.push_back("base again");
                                       s.tab_id = static_cast<int>(t.tab_id());
                                     });
  EXPECT_EQ(TabScreenRegistry::tabIdOf(*rowless), 9);
  derived->rowsRun.clear();
  TabScreenRegistry::applyRows(*derived, {descriptor, 0, root});
  EXPECT_EQ(derived->rowsRun, (std::vector<std::string>{"derived", "base again"}));
  EXPECT_EQ(TabScreenRegistry::tabIdOf(*derived), 31);

  // The base's entry read the derived screen's id; the derived class's own
  // entry, moved up by the removal, reads it now.
  TabScreenRegistry::remove("BaseScreen");
  EXPECT_EQ(TabScreenRegistry::tabIdOf(*derived), 31);
  EXPECT_EQ(TabScreenRegistry::tabIdOf(*rowless), 9);

  TabScreenRegistry::remove("DerivedScreen");
  TabScreenRegistry::remove("RowlessScreen");
  EXPECT_EQ(TabScreenRegistry::tabIdOf(*derived), std::nullopt);
  EXPECT_EQ(TabScreenRegistry::tabIdOf(*rowless), std::nullopt);
}

// Goes by the web view screen's name, which its registration marks ad-free.
class AdFreeWebScreen : public platform::ViewController {
 public:
  std::string className() const override { return "WebViewController"; }
  bool isKindOf(const std::string& name) const override {
    return name == "WebViewController" || ViewController::isKindOf(name);
  }
};
class AdFreeHelpScreen : public AdFreeWebScreen {
 public:
  ZV_CLASS_NAME(AdFreeHelpScreen, AdFreeWebScreen)
};

TEST(TabScreenRegistry, AdsStayOffScreensRegisteredAdFreeAndTheirSubclasses) {
  WebViewController::registerClass();
  EXPECT_TRUE(TabScreenRegistry::isAdFree(AdFreeWebScreen()));
  EXPECT_TRUE(TabScreenRegistry::isAdFree(AdFreeHelpScreen()));
  EXPECT_FALSE(TabScreenRegistry::isAdFree(BaseScreen()));
}

}  // namespace
}  // namespace zv

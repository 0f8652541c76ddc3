/*
 * Puts a small settings screen in a key window and drives it by text, tag, class and point, then
 * checks the class and layout registries directly. A tap goes through hit testing to a control or
 * row, whose handler changes state on the screen that the tests read back. Fixture must register
 * the layout before the screen's view is loaded, and a default Driver needs the window to be key.
 * Both registries are shared, so what is registered is removed again. Window points lie 64 below
 * the screen's own: 20 for the status bar, 44 for the navigation bar.
 */
#include "platform/ui/Driver.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "testing/TempDir.h"

using namespace platform;

namespace {

// A small settings screen built from its interface file: a label, a switch,
// a segmented control, a save button and a table of three rows.
class SettingsScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  // This name is what findClass("SettingsScreen") matches and what the tree prints in angle
  // brackets after the root view's class.
  ZV_CLASS_NAME(SettingsScreen, ViewController)
  SettingsScreen() : ViewController("SettingsScreen") { setTitle("Settings"); }

  // These three stay null until the registered layout builder runs, so nothing may use them before
  // the view is loaded.
  std::shared_ptr<Label> status;  // outlets
  std::shared_ptr<Switch> sound;
  std::shared_ptr<TableView> table;
  std::vector<std::string> rows{"Alpha", "Beta", "Gamma"};
  std::string picked;

  // The builder has already set table by the time this runs. shared_from_this() needs the screen
  // to be owned by a shared_ptr, so it must be created with make_shared, as Fixture does.
  void viewDidLoad() override {
    table->setDataSource(std::static_pointer_cast<SettingsScreen>(shared_from_this()));
    table->setDelegate(std::static_pointer_cast<SettingsScreen>(shared_from_this()));
  }
  void save() { status->text = sound->isOn() ? "Saved with sound" : "Saved"; }

  // The section is ignored, so the answer is right only for a table of one section. A test that
  // changes rows must call reloadData() before it relies on the table again.
  int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(rows.size()); }
  // A reused cell may still hold another row's text, so the text and the accessory are set on both
  // the new and the reused path. p.row indexes rows unchecked and must stay below the count given
  // above.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
    auto cell = t.dequeueReusableCell("Row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Row");
    cell->textLabel()->text = rows[static_cast<std::size_t>(p.row)];
    cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  }
  void didSelectRowAtIndexPath(TableView&, IndexPath p) override { picked = rows[static_cast<std::size_t>(p.row)]; }
};

// The key must equal the name SettingsScreen passes to its base constructor, since that is how the
// screen finds its layout. The builder casts its owner by reference, so an owner of another class
// throws std::bad_cast.
void registerSettingsLayout() {
  LayoutRegistry::shared().add("SettingsScreen", [](Responder& owner) {
    auto& screen = dynamic_cast<SettingsScreen&>(owner);
    auto root = std::make_shared<View>(Rect(0, 0, 320, 416));
    root->backgroundColor = Color::whiteColor();
    screen.status = std::make_shared<Label>(Rect(10, 10, 300, 21));
    screen.status->text = "Not saved";
    // The zero size is no mistake: the switch takes its own size, and the tree shows it as 94 by
    // 27.
    screen.sound = std::make_shared<Switch>(Rect(10, 40, 0, 0));
    auto mode = std::make_shared<SegmentedControl>(std::vector<std::string>{"Day", "Week"});
    // The width is shared by two segments, so each label is 100 wide: Day starts at 110 and Week
    // at 210.
    mode->setFrame(Rect(110, 40, 200, 30));
    mode->tag = 5;
    auto save = Button::withType(ButtonType::RoundedRect);
    save->setTitle("Save");
    save->setFrame(Rect(10, 80, 300, 37));
    // The button belongs to the screen's own view tree, so a strong pointer in its action would
    // form a cycle and keep the screen alive. The action does nothing once the screen is gone.
    std::weak_ptr<SettingsScreen> weak = std::static_pointer_cast<SettingsScreen>(screen.shared_from_this());
    save->addTarget(ControlEvent::TouchUpInside, [weak] {
      if (auto s = weak.lock()) s->save();
    });
    screen.table = std::make_shared<TableView>(Rect(0, 130, 320, 286), TableViewStyle::Plain);
    // The order of adding is the drawing order, back to front, and so the order of lines in the
    // golden tree. Moving an entry changes that expected text.
    for (auto v : std::initializer_list<std::shared_ptr<View>>{screen.status, screen.sound, mode, save, screen.table})
      root->addSubview(v);
    return root;
  });
}

struct Fixture {
  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::shared_ptr<SettingsScreen> screen = std::make_shared<SettingsScreen>();
  std::shared_ptr<NavigationController> nav;
  // Registration comes first because showing the navigation controller loads the screen's view;
  // without a layout it would get a plain view and the outlets would stay null.
  Fixture() {
    registerSettingsLayout();
    nav = std::make_shared<NavigationController>(screen);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  // Takes the builder out of the shared registry so that later tests do not find it.
  ~Fixture() { LayoutRegistry::shared().remove("SettingsScreen"); }
};

}  // namespace

TEST(Driver, DumpsTheVisibleTreeOneLinePerView) {
  Fixture f;
  Driver driver;
  ASSERT_TRUE(driver.tap("Save"));
  // Tapping Save first, with the switch off, makes the status read "Saved". Window points come
  // from adding 64: the label's 10 becomes 74 and the table's 130 becomes 194, with rows 44 apart
  // at 194, 238 and 282. The disclosure mark leaves 300 of the cell's 320 points to its content.
  // The navigation bar comes last because it is drawn after the screen.
  EXPECT_EQ(driver.tree(),
            "Window (0,0,320,480)\n"
            "  ContainerView <NavigationController> (0,20,320,460)\n"
            "    View <SettingsScreen> (0,64,320,416)\n"
            "      Label (10,74,300,21) \"Saved\"\n"
            "      Switch (10,104,94,27) \"OFF\"\n"
            "      SegmentedControl (110,104,200,30) #5 [none selected]\n"
            "        Label (110,104,100,30) \"Day\"\n"
            "        Label (210,104,100,30) \"Week\"\n"
            "      Button (10,144,300,37)\n"
            "        Label (10,144,300,37) \"Save\"\n"
            "      TableView (0,194,320,286)\n"
            "        TableViewCell (0,194,320,44) [>]\n"
            "          View (0,194,300,44)\n"
            "            Label (10,194,280,44) \"Alpha\"\n"
            "        TableViewCell (0,238,320,44) [>]\n"
            "          View (0,238,300,44)\n"
            "            Label (10,238,280,44) \"Beta\"\n"
            "        TableViewCell (0,282,320,44) [>]\n"
            "          View (0,282,300,44)\n"
            "            Label (10,282,280,44) \"Gamma\"\n"
            "    NavigationBar (0,20,320,44)\n"
            "      Label (5,20,310,44) \"Settings\"\n");
}

// A golden tree must tell a stamped square from an empty one: each picture
// is named by its file or, when drawn or altered, by its pixels.
TEST(Driver, TreeNamesEachPictureByItsFileOrItsPixels) {
  // Draws a white 10 by 10 picture, with a red 4 by 4 square in the middle when stamped. Each call
  // makes a new image, so equal names for two results must come from equal pixels.
  auto square = [](bool stamped) {
    BitmapContext context(Size{10, 10});
    context.fillRect(Rect(0, 0, 10, 10), Color::whiteColor());
    if (stamped) context.fillRect(Rect(3, 3, 4, 4), Color::red());
    return context.image();
  };
  zvtest::TempDir dir;
  ASSERT_TRUE(square(false)->writePng(dir.path() / "box.png"));
  auto fromFile = Image::fromFile(dir.path() / "box.png");
  ASSERT_TRUE(fromFile);
  auto empty = square(false), stamped = square(true);

  auto window = std::make_shared<Window>();
  window->backgroundColor = Color::whiteColor();
  // The checks below go by position in this list, so a new entry belongs at the end or the indexes
  // must change with it.
  std::vector<std::shared_ptr<Image>> shown{fromFile,           fromFile->stretchable(4, 0),
                                            fromFile->tinted(Color::red()), empty,
                                            square(false),      stamped,
                                            nullptr};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Views 10 high placed 12 apart leave a gap of 2, at y 20, 32 and so on to 92, so none covers
    // another and drops out of the tree.
    auto view = std::make_shared<ImageView>(Rect(0, 20 + 12.0 * static_cast<double>(i), 10, 10));
    view->image = shown[i];
    window->addSubview(view);
  }
  window->makeKeyAndVisible();
  std::string tree = Driver().tree();
  std::vector<std::string> names;
  // Reads the bracketed detail from each ImageView line. If the next bracket lies beyond the
  // line's end, or there is none and find gives npos, the view named no picture and an empty
  // string keeps its place in the list.
  for (std::size_t at = tree.find("ImageView"); at != std::string::npos; at = tree.find("ImageView", at + 1)) {
    auto end = tree.find('\n', at);
    auto open = tree.find('[', at);
    names.push_back(open < end ? tree.substr(open, end - open) : "");
  }
  ASSERT_EQ(names.size(), shown.size()) << tree;
  EXPECT_EQ(names[0], "[image box.png]");
  EXPECT_EQ(names[1], "[image box.png]") << "a stretchable copy shows the file's pixels";
  EXPECT_NE(names[2], names[0]) << "a tinted copy is another picture";
  // Only the length is compared, since the eight characters depend on the pixels of the tinted
  // copy.
  EXPECT_EQ(names[2].size(), std::string("[image 01234567]").size()) << names[2];
  EXPECT_EQ(names[3], names[4]) << "the same pixels drawn twice";
  EXPECT_NE(names[5], names[3]) << "a stamped square dumps unlike an empty one";
  EXPECT_EQ(names[6], "") << "an empty image view names no picture";
}

// The steps build on each other: Save reports sound only because the switch was turned on just
// before, and that status text is then used as a label that cannot be tapped.
TEST(Driver, TapsReachControlsRowsAndSegmentsThroughHitTesting) {
  Fixture f;
  Driver driver;
  ASSERT_TRUE(driver.tap("OFF"));
  EXPECT_TRUE(f.screen->sound->isOn());
  ASSERT_TRUE(driver.tap("Save"));
  EXPECT_EQ(f.screen->status->text, "Saved with sound");
  ASSERT_TRUE(driver.tap("Beta"));
  EXPECT_EQ(f.screen->picked, "Beta");
  ASSERT_TRUE(driver.tap("Week"));
  auto mode = std::dynamic_pointer_cast<SegmentedControl>(driver.findTag(5));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->selectedSegmentIndex(), 1);

  auto unknown = driver.tap("Nowhere");
  EXPECT_FALSE(unknown);
  EXPECT_EQ(unknown.message, "no visible view shows \"Nowhere\"");
  auto label = driver.tap("Saved with sound");  // a label takes no touches and nothing under it does
  EXPECT_FALSE(label);
  // The found view is the title label, so the Button is its superview. Text is matched whole, so
  // the status "Saved with sound" is not mistaken for it. The failure names the control that
  // refused the touch.
  std::dynamic_pointer_cast<Control>(driver.findText("Save")->superview())->enabled = false;
  EXPECT_EQ(driver.tap("Save").message, "Button is disabled");
}

// Both buttons sit over the empty lower part of the table: its three rows end at 262 in the
// screen's points, and the buttons start at 300.
TEST(Driver, ATapThatNothingAnswersFailsAndARecogniserOnAButtonAnswers) {
  Fixture f;
  auto root = f.screen->view();
  auto silent = Button::withType(ButtonType::RoundedRect);
  silent->setTitle("Silent");
  silent->setFrame(Rect(10, 300, 140, 37));
  auto info = Button::withType(ButtonType::InfoLight);
  // This button has no title, so the label is the text by which tap("Info") finds it.
  info->accessibilityLabel = "Info";
  info->setFrame(Rect(170, 300, 37, 37));
  int infoTaps = 0;
  info->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++infoTaps; }));
  root->addSubview(silent);
  root->addSubview(info);
  Driver driver;

  auto nothing = driver.tap("Silent");
  EXPECT_FALSE(nothing);
  // The tap lands at the button's middle: 10 plus half of 140 gives x 80. The check stops at the
  // comma and leaves y open.
  EXPECT_NE(nothing.message.find("nothing responds to a tap at 80,"), std::string::npos) << nothing.message;
  ASSERT_TRUE(driver.tap("Info"));
  EXPECT_EQ(infoTaps, 1);

  // A table that takes no selection answers no tap on its rows.
  f.screen->table->allowsSelection = false;
  auto row = driver.tap("Beta");
  EXPECT_FALSE(row);
  EXPECT_NE(row.message.find("nothing responds"), std::string::npos) << row.message;
  // Beta was never picked: the failed tap left the row's handler uncalled.
  EXPECT_EQ(f.screen->picked, "");
}

TEST(Driver, AFingerMovesASliderSpinsACountDownAndClearsAField) {
  Fixture f;
  auto root = f.screen->view();
  auto slider = std::make_shared<Slider>(Rect(10, 300, 200, 23));
  slider->minimumValue = 0;
  slider->maximumValue = 30;
  slider->setValue(15);
  auto picker = std::make_shared<DatePicker>(Rect(0, 130, 320, 216));
  picker->datePickerMode = DatePickerMode::CountDownTimer;
  picker->setCountDownDuration(60);
  // The picker covers screen points 130 to 346 and is in front of the slider at 300, so it must be
  // hidden while the slider is dragged.
  picker->hidden = true;
  root->addSubview(slider);
  root->addSubview(picker);
  Driver driver;

  // Half the track to the right: half the range more.
  ASSERT_TRUE(driver.drag({110, 375}, 100, 0));
  EXPECT_DOUBLE_EQ(slider->value(), 30);
  // The finger starts mid-track although the thumb is now at the right end: the distance moved
  // counts, not the point touched. Fifty of 200 points is a quarter of the range, so 30 drops by
  // 7.5. The 5 points downward change nothing.
  ASSERT_TRUE(driver.drag({110, 375}, -50, 5));
  EXPECT_DOUBLE_EQ(slider->value(), 22.5);

  // The minutes wheel on the right, four rows up; the hours wheel on the left, one.
  picker->hidden = false;
  // The duration of 60 seconds shows as one minute, so four rows of 44 points upward give 0:05.
  ASSERT_TRUE(driver.scrollAt({240, 300}, 0, -4 * 44));
  EXPECT_EQ(picker->visibleText(), "0:05");
  ASSERT_TRUE(driver.scrollAt({80, 300}, 0, -44));
  EXPECT_EQ(picker->visibleText(), "1:05");
  // The minutes go round without taking the hour along.
  ASSERT_TRUE(driver.scrollAt({240, 300}, 0, 6 * 44));
  // Six rows back from minute 5 pass zero and land on 59, while the hour stays 1.
  EXPECT_EQ(picker->visibleText(), "1:59");
  // Ten points is short of the 44 that one row takes, so nothing turns and the scroll reports
  // failure.
  EXPECT_FALSE(driver.scrollAt({240, 300}, 0, -10));
  picker->hidden = true;

  auto field = std::make_shared<TextField>(Rect(10, 340, 300, 31));
  field->text = "5.25";
  root->addSubview(field);
  // Clearing needs a text being edited. The field becomes first responder only through the tap
  // that follows, so this first attempt fails.
  EXPECT_FALSE(driver.clearText());
  ASSERT_TRUE(driver.tapView(field));
  ASSERT_TRUE(driver.clearText());
  // The spaces at both ends must arrive as typed, without trimming.
  ASSERT_TRUE(driver.type(" 4.5 "));
  EXPECT_EQ(field->text, " 4.5 ");
}

TEST(Driver, FindsByClassAndLooksOnlyAtWhatIsVisible) {
  Fixture f;
  Driver driver;
  // The controller's class name leads to the view it owns, which is itself a plain View.
  EXPECT_EQ(driver.findClass("SettingsScreen"), f.screen->view());
  EXPECT_EQ(driver.findAllOfClass("TableViewCell").size(), 3u);
  EXPECT_EQ(driver.findAllOfClass("Control").size(), 3u);  // switch, segments, save
  f.screen->sound->hidden = true;
  EXPECT_EQ(driver.findText("OFF"), nullptr);
  // Pushed over, the screen is gone from the visible tree; back brings it again.
  f.nav->pushViewController(std::make_shared<ViewController>(), false);
  EXPECT_EQ(driver.findText("Not saved"), nullptr);
  EXPECT_NE(driver.findText("Settings"), nullptr);  // now the back button
  ASSERT_TRUE(driver.goBack());
  EXPECT_NE(driver.findText("Not saved"), nullptr);
  // The settings screen is the root of the navigation stack, so after one pop there is nothing
  // left to go back from.
  EXPECT_FALSE(driver.goBack());
}

// The first shake has no first responder and goes to the window; the second starts at the text
// field and must climb to the same window. Each posts once, giving 2.
TEST(Driver, ShakeReachesTheWindowThroughTheResponderChain) {
  class MotionWindow : public Window {
   public:
    void motionEnded(MotionEvent event) override {
      if (event == MotionEvent::Shake) NotificationCenter::defaultCenter().post("DeviceShaken");
    }
  };
  auto window = std::make_shared<MotionWindow>();
  auto field = std::make_shared<TextField>(Rect(0, 0, 100, 30));
  window->addSubview(field);
  window->makeKeyAndVisible();
  int shaken = 0;
  // The integer's value is never used; the object only identifies the observer, and it is held
  // until the end of the test.
  auto observer = std::make_shared<int>();
  NotificationCenter::defaultCenter().addObserver(observer, "DeviceShaken", [&](const Notification&) { ++shaken; });
  ASSERT_TRUE(Driver().shake());
  field->becomeFirstResponder();  // from the first responder up the chain
  ASSERT_TRUE(Driver().shake());
  EXPECT_EQ(shaken, 2);
}

TEST(Driver, ScrollingMovesTheContentAndRevealsRows) {
  Fixture f;
  f.screen->rows.clear();
  for (int i = 0; i < 40; ++i) f.screen->rows.push_back("Row " + std::to_string(i));
  // The rows were replaced without the table's knowledge, so it must ask its data source again
  // before any scrolling.
  f.screen->table->reloadData();
  Driver driver;
  EXPECT_EQ(driver.findText("Row 20"), nullptr);
  // Here a positive dy moves the view further down its content, the opposite sign to the finger in
  // scrollAt. Twenty rows of 44 give an offset of 880, which puts Row 20 at the top; at first only
  // rows 0 to 6 fit in the 286 points.
  ASSERT_TRUE(driver.scroll(f.screen->table, 0, 44 * 20));
  EXPECT_NE(driver.findText("Row 20"), nullptr);
  EXPECT_EQ(driver.findText("Row 0"), nullptr);
  // Past the end the drag stops at the last row.
  ASSERT_TRUE(driver.scroll(f.screen->table, 0, 10000));
  // Forty rows are 1760 high; less the 286 in view, the furthest offset is 1474.
  EXPECT_EQ(f.screen->table->contentOffset().y, 40 * 44 - 286);
}

TEST(Driver, AFingerDraggedOverAListScrollsItAndNothingElseScrolls) {
  Fixture f;
  f.screen->rows.clear();
  for (int i = 0; i < 40; ++i) f.screen->rows.push_back("Row " + std::to_string(i));
  f.screen->table->reloadData();
  Driver driver;
  // The finger moves up over the list (window points): the rows follow it.
  ASSERT_TRUE(driver.scrollAt({160, 400}, 0, -200));
  // A finger moved up by 200 gives an offset of plus 200, point for point.
  EXPECT_EQ(f.screen->table->contentOffset().y, 200);
  // This point is over the Save button, at window y 144 to 181. The button lies outside the table,
  // so no scroll view is under the finger and the table must not be moved in its place.
  auto overTheButton = driver.scrollAt({160, 160}, 0, -200);
  EXPECT_FALSE(overTheButton);
  EXPECT_NE(overTheButton.message.find("nothing scrolls"), std::string::npos);
}

TEST(Driver, TapFindsALabelWrappedOverSeveralLines) {
  Fixture f;
  // The line break and the double space each count as one space, so the whole text matches "Tap
  // here to retry". The shorter "Tap here to" is neither the whole text nor one line, and finds
  // nothing.
  f.screen->status->text = "Tap here\nto  retry";
  f.screen->status->numberOfLines = 0;
  Driver driver;
  EXPECT_EQ(driver.findText("Tap here to retry"), f.screen->status);
  EXPECT_EQ(driver.findText("Tap here to"), nullptr);

  // A message above the retry line, in one label: each line is found and tapped by its own words.
  f.screen->status->text = "Connection failed\nTap here to retry";
  EXPECT_EQ(driver.findText("Tap here to retry"), f.screen->status);
  EXPECT_EQ(driver.findText("Connection failed"), f.screen->status);
  // These words are neighbours across the line break, but they are neither a full line nor the
  // whole text.
  EXPECT_EQ(driver.findText("failed Tap"), nullptr);
}

// A person names a long text by its first words; a piece of a word, or
// words from its middle, name nothing.
TEST(Driver, FindsATextByTheStartOfItsWords) {
  Fixture f;
  f.screen->status->text = "The content could not be loaded. Tap here to retry";
  Driver driver;
  EXPECT_EQ(driver.findText("The content could not be loaded."), nullptr) << "not its whole text, nor a line";
  // The full stop belongs to the last word, and the space after it ends that word, so this start
  // counts as whole words.
  auto starting = driver.findAllTextStarting("The content could not be loaded.");
  ASSERT_EQ(starting.size(), 1u);
  EXPECT_EQ(starting[0], f.screen->status);
  EXPECT_TRUE(driver.findAllTextStarting("The cont").empty()) << "whole words only";
  EXPECT_TRUE(driver.findAllTextStarting("could not be loaded.").empty()) << "from the start only";
}

// Over a view that follows a finger's pan (a carousel) and no list, a scroll
// is that finger's pan.
TEST(Driver, AScrollOverAPannedViewPansIt) {
  // The panned view is a sibling of the table, drawn in front of it, so the finger at window y 400
  // touches this view (364 to 464) and no scroll view holds it.
  Fixture f;
  std::vector<Point> moved;
  auto pannable = std::make_shared<View>(Rect(0, 300, 320, 100));
  // Declared before it is assigned because the handler reads pan through a reference; by the time
  // a touch runs the handler, the pointer is set.
  std::shared_ptr<PanGestureRecognizer> pan;
  pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer&) {
    moved.push_back(pan->translationInView(pannable.get()));
  });
  pannable->addGestureRecognizer(pan);
  f.screen->view()->addSubview(pannable);
  Driver driver;
  ASSERT_TRUE(driver.scrollAt({160, 400}, -200, 0));
  ASSERT_FALSE(moved.empty());
  // The translation is counted from where the finger went down, so the last value is the full
  // distance and not the last step.
  EXPECT_EQ(moved.back().x, -200);
}

TEST(Driver, TreeLeavesOutWhatAnOpaqueScreenCoversUnlessAskedForAll) {
  Fixture f;
  // An opaque panel over the whole screen, below the status bar.
  auto cover = std::make_shared<View>(Rect(0, 20, 320, 460));
  // The background makes the panel opaque, and only an opaque view removes what it covers from the
  // tree.
  cover->backgroundColor = Color::whiteColor();
  auto note = std::make_shared<Label>(Rect(20, 30, 200, 21));
  note->text = "In front";
  cover->addSubview(note);
  f.window->addSubview(cover);
  Driver driver;
  std::string shown = driver.tree();
  // This also rules out the controller's name in angle brackets, since "SettingsScreen" contains
  // the word searched for.
  EXPECT_EQ(shown.find("Settings"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Alpha"), std::string::npos) << shown;
  // The label in front, in window points.
  EXPECT_NE(shown.find("Label (20,50,200,21) \"In front\""), std::string::npos) << shown;
  // The same windows and views, now with covered ones listed: the front label must still be there
  // beside the hidden rows.
  std::string all = driver.tree(true);
  EXPECT_NE(all.find("\"Alpha\""), std::string::npos) << all;
  EXPECT_NE(all.find("\"In front\""), std::string::npos) << all;
}
// Gives the registry a cell class of its own to create, so the test does not depend on names
// registered elsewhere.
class BadgeCell : public TableViewCell {
 public:
  ZV_CLASS_NAME(BadgeCell, TableViewCell)
};

// Kinship follows the registered parent names, not the C++ types: both names create a BadgeCell,
// yet only WideBadgeCell counts as a kind of the other. A name that was never registered is not
// even a kind of itself.
TEST(ClassRegistry, CreatesOnlyRegisteredNamesAndAnswersKindOf) {
  auto& registry = ClassRegistry::shared();
  registry.add<BadgeCell>("BadgeCell", "TableViewCell");
  registry.add<BadgeCell>("WideBadgeCell", "BadgeCell");
  auto made = registry.createAs<TableViewCell>("BadgeCell");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->className(), "BadgeCell");
  EXPECT_EQ(registry.create("NoSuchCell"), nullptr);
  EXPECT_TRUE(registry.isKindOf("WideBadgeCell", "TableViewCell"));
  EXPECT_TRUE(registry.isKindOf("WideBadgeCell", "WideBadgeCell"));
  EXPECT_FALSE(registry.isKindOf("BadgeCell", "WideBadgeCell"));
  EXPECT_FALSE(registry.isKindOf("NoSuchCell", "NoSuchCell"));
  // Two names that are each other's parent make a ring; the walk up the parents must end with
  // false and not run forever. Names added this way have no class behind them, so create gives
  // null.
  registry.addName("LoopA", "LoopB");
  registry.addName("LoopB", "LoopA");
  EXPECT_FALSE(registry.isKindOf("LoopA", "TableViewCell"));
  EXPECT_EQ(registry.create("LoopA"), nullptr);
  // The registry outlives the test, so the four names are removed, the ring among them.
  for (auto n : {"BadgeCell", "WideBadgeCell", "LoopA", "LoopB"}) registry.remove(n);
}

// A missing layout is no error: the view fills the 480-high window below the 20-point status bar,
// hence 460, and still knows its controller.
TEST(LayoutRegistry, AScreenWithoutARegisteredLayoutGetsAPlainView) {
  auto screen = std::make_shared<ViewController>("Missing");
  auto view = screen->view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->frame(), Rect(0, 20, 320, 460));
  EXPECT_EQ(view->owningController(), screen);
}

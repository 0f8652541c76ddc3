// Restaurant table booking as a guest meets it: the restaurant list, the
// form with its choosers, the free times, the guest's details and the
// booking, every step reached by a tap, against the stand-in server (the
// booking over its HTTPS listener).
#include <gtest/gtest.h>

#include "features/restaurant/RestaurantBookingViewController.h"
#include "features/restaurant/RestaurantConfirmViewController.h"
#include "features/restaurant/RestaurantDateViewController.h"
#include "features/restaurant/RestaurantItemChoiceViewController.h"
#include "features/restaurant/RestaurantLocationViewController.h"
#include "features/restaurant/RestaurantScreens.h"
#include "features/restaurant/RestaurantTimeViewController.h"
#include "features/restaurant/RestaurantUserViewController.h"
#include "features/restaurant/RestaurantWizard.h"
#include "framework/shell/LaunchTasks.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/testing/PaintedImage.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/CalendarZone.h"
#include "server/Fault.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// These numbers are also part of the feed file names written in SetUp. Tab 7 opens the restaurant
// list and passes its id on to the form; tab 8 opens the form directly.
constexpr long long kTablesTab = 7;
constexpr long long kBistroTab = 8;
// The tests ask the server's log for these paths to count the posts and searches that really
// arrived.
const char* const kBookPath = "/iphone/livebookings_book.php";
const char* const kSearchPath = "/iphone/livebookings_search.php";

// Builds a form reply: a list holding one record with two areas and two sessions. The first area's
// id is a text and the second's a number, so the tests cover both kinds. The image key is added
// only when one is given.
Value bistroForm(Value image = Value()) {
  Value form{{"locations", Value::array({Value{{"id", "31"}, {"description", "Main room"}},
                                         Value{{"id", 32}, {"description", "Terrace"}}})},
             {"sessions", Value::array({Value{{"id", "1"}, {"description", "Lunch"}},
                                        Value{{"id", "2"}, {"description", "Dinner"}}})}};
  if (!image.is_null()) form["image"] = image;
  return Value::array({form});
}

// Drives the real screens by taps, with the server's replies written as feed files. The helpers
// build on each other: formTab or formFromList opens the form, timesFrom goes on to the free
// times, and confirmationOf walks the whole way to the confirmation, after which book sends it.
// Between steps arrived waits for the next screen, so a test doesn't tap one that is still
// loading.
class RestaurantBooking : public zvtest::FeatureTabs {
 protected:
  // The HTTPS listener is asked for because the booking is posted over it, which one test checks
  // on the recorded request.
  RestaurantBooking() : FeatureTabs("bistrotest", RestaurantScreens::registerScreens, OverHttps{}) {}

  void SetUp() override {
    FeatureTabs::SetUp();
    // The ids mix texts and a number, as the form's do, and the list must take both as
    // restaurants.
    writeFeed("livebookings", kTablesTab,
              Value::array({Value{{"title", "Rosemary Bistro"}, {"restID", "12"}, {"section", "Harbourside"}},
                            Value{{"title", "The Terrace"}, {"restID", 13}, {"section", "Harbourside"}},
                            Value{{"title", "Rosemary Garden Room"}, {"restID", "21"}, {"section", "Old Town"}}}));
    // The form's feed is picked by its query, so each tab has a file of its own. A test that
    // changes the form for tab 8 leaves the one reached from the list as it was.
    writeFeed("livebookings@tab_id=7&version=4", bistroForm());
    writeFeed("livebookings@tab_id=8&version=4", bistroForm());
    // The second time's id is an object and not a text, to show that an id is stored whole
    // whatever its kind.
    writeFeed("livebookings_search",
              Value::array({Value{{"times", Value::array({Value{{"id", "LB-1900"}, {"description", "19:00"}},
                                                          Value{{"id", Value{{"slot", 7}}}, {"description", "19:30"}}})}}}));
    writeFeed("livebookings_book",
              Value::array({Value{{"confirmation_number", "RB-40721"}, {"reservation_id", "88113"}}}));
  }
  // The form, reached from the list by a tap on its first restaurant.
  std::shared_ptr<RestaurantBookingViewController> formFromList() {
    auto list = open<RestaurantLocationViewController>(
        tabDescriptor("RestaurantLocationViewController", "Tables", kTablesTab));
    if (!list) return nullptr;
    EXPECT_TRUE(driver.tap("Rosemary Bistro"));
    return arrived<RestaurantBookingViewController>();
  }
  std::shared_ptr<RestaurantBookingViewController> formTab() {
    open<RestaurantBookingViewController>(tabDescriptor("RestaurantBookingViewController", "Bistro", kBistroTab));
    return arrived<RestaurantBookingViewController>();
  }
  // The step now on top, once its feed (if it has one) has come.
  template <class Step>
  std::shared_ptr<Step> arrived() {
    advance(0.5);  // the push or pop has ended
    // A step has arrived when it is the top screen, has no download running and accepts touches.
    // The last matters for the form, which is locked until its defaults are stored. Choosers that
    // are not detail screens pass as soon as they are on top, and a null step fails the first test
    // and is waited for.
    EXPECT_TRUE(runUntil([&] {
      auto step = topAs<Step>();
      auto* detail = dynamic_cast<AMDetailViewController*>(step.get());
      return step && (!detail || (!detail->activeDownload && detail->view()->userInteractionEnabled));
    })) << "the step did not arrive";
    settleAll();
    // The top screen is looked up again after settling, so the result is null if another kind of
    // screen took its place meanwhile.
    return topAs<Step>();
  }
  std::shared_ptr<RestaurantTimeViewController> timesFrom(const std::shared_ptr<RestaurantBookingViewController>& form) {
    // A missing form is reported here, but the helper goes on; the caller learns of it from a null
    // result or the failures that follow.
    EXPECT_TRUE(form);
    EXPECT_TRUE(driver.tap("Next"));
    return arrived<RestaurantTimeViewController>();
  }
  // Through the times and the guest's details to the confirmation.
  std::shared_ptr<RestaurantConfirmViewController> confirmation(const std::string& surname = "Lovelace") {
    return confirmationOf({}, nullptr, surname);
  }
  // The same, with the form's rows chosen (row, choice; "Date" picks the
  // next day) and the time chosen when one is named.
  std::shared_ptr<RestaurantConfirmViewController> confirmationOf(
      const std::vector<std::pair<const char*, const char*>>& choices, const char* time,
      const std::string& surname = "Lovelace") {
    auto form = formTab();
    for (const auto& [row, choice] : choices) {
      EXPECT_TRUE(driver.tap(row));
      // Made a std::string because == on two C strings would compare their addresses and not their
      // letters.
      if (std::string(row) == "Date") {
        auto picker = arrived<RestaurantDateViewController>();
        if (!picker) return nullptr;
        // Moves the wheel one day, 86400 seconds, on from now. The day is stored only once Choose
        // Date is tapped.
        picker->datePicker->userSetDate(
            platform::timePointFromSeconds(platform::Date::now().secondsSince1970 + 86400));
        EXPECT_TRUE(driver.tap("Choose Date"));
      } else {
        EXPECT_TRUE(driver.tap(choice));
      }
      // Waits until the form is back on top before the next row is tapped; otherwise the tap could
      // land on the closing chooser.
      arrived<RestaurantBookingViewController>();
    }
    timesFrom(form);
    // Without a name the first free time stays chosen, which is 19:00 with the replies of SetUp.
    if (time) {
      EXPECT_TRUE(driver.tap("Time"));
      EXPECT_TRUE(driver.tap(time));
      arrived<RestaurantTimeViewController>();
    }
    EXPECT_TRUE(driver.tap("Next"));
    auto guest = arrived<RestaurantUserViewController>();
    EXPECT_TRUE(guest);
    if (!guest) return nullptr;
    // The fields are found by their view tags: 21 first name, 22 surname, 23 email and 24
    // telephone number. All four are filled because the screen refuses to go on while one is
    // empty.
    const std::pair<int, std::string> typed[] = {{21, "Ada"}, {22, surname}, {23, "ada@example.com"}, {24, "0123 456"}};
    for (const auto& [tag, text] : typed) {
      EXPECT_TRUE(driver.tapTag(tag));
      EXPECT_TRUE(driver.type(text));
    }
    EXPECT_TRUE(driver.tap("Next"));
    return arrived<RestaurantConfirmViewController>();
  }
  // Book tapped, its short delay passed and the post answered.
  void book() {
    // A failed assertion here leaves only this helper, not the test that called it, so the callers
    // check for an alert afterwards.
    ASSERT_TRUE(driver.tap("Book"));
    // The post starts after a delay on the run loop, so the clock is moved on by exactly that much
    // instead of sleeping.
    advance(RestaurantConfirmViewController::kBookingDelay);
  }
  std::vector<zvserver::RecordedRequest> bookings() const { return server->requestsTo(kBookPath); }
  static std::string stored(const char* key) {
    // A missing key reads "<unset>", which sets it apart from an empty text. Values that are not
    // texts are written as JSON: the number 32 gives "32" and an object gives {"slot":7}, so ids
    // of any kind can be compared as text.
    auto v = platform::UserDefaults::standard().objectForKey(key);
    return v.is_null() ? "<unset>" : v.is_string() ? v.get<std::string>() : v.dump();
  }
};

TEST_F(RestaurantBooking, ARestaurantRowOpensItsFormWithTheDefaultsOfTheFormData) {
  auto list = open<RestaurantLocationViewController>(
      tabDescriptor("RestaurantLocationViewController", "Tables", kTablesTab));
  ASSERT_TRUE(list);
  EXPECT_GOLDEN(tree(), "restaurant-list");
  // A long name shows whole.
  auto garden = driver.findText("Rosemary Garden Room");
  ASSERT_TRUE(garden);
  // A width of a million points lets the label ask for all the room its text needs. If that is no
  // more than the width it has, nothing of the name is cut off.
  EXPECT_LE(garden->sizeThatFits(platform::Size{1e6, garden->bounds().height()}).width, garden->bounds().width());

  // The second row's id is a number, the first's a text: both are restaurants.
  ASSERT_TRUE(driver.tap("Rosemary Bistro"));
  auto form = arrived<RestaurantBookingViewController>();
  ASSERT_TRUE(form);
  // The list gave this id as the text "12"; the form holds it as a number.
  EXPECT_EQ(form->restID, 12);
  EXPECT_EQ(form->tab_id, kTablesTab);
  EXPECT_GOLDEN(tree(), "restaurant-form");
  EXPECT_EQ(stored(restaurant::kArea), "Main room");
  EXPECT_EQ(stored(restaurant::kLocationID), "31");
  EXPECT_EQ(stored(restaurant::kSession), "Lunch");
  EXPECT_EQ(stored(restaurant::kPartySize), "2");

  auto requests = server->requestsTo("/iphone/livebookings.php");
  // One request for the list and one for the form, in that order, so the indexes below tell them
  // apart.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].queryValue("version"), std::nullopt) << "the list names the tab and the business only";
  EXPECT_EQ(requests[1].queryValue("version"), "4");
  EXPECT_EQ(requests[1].queryValue("device"), "iphone");
  EXPECT_EQ(requests[1].queryValue("app_code"), "bistrotest");
}

TEST_F(RestaurantBooking, ChoosersStoreATextOrADescriptionWithItsIdAndEveryVisitStartsAfresh) {
  auto form = formFromList();
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver.tap("Session"));
  ASSERT_TRUE(arrived<RestaurantItemChoiceViewController>());
  EXPECT_GOLDEN(tree(), "restaurant-sessions");
  ASSERT_TRUE(driver.tap("Dinner"));
  ASSERT_TRUE(arrived<RestaurantBookingViewController>());
  EXPECT_EQ(stored(restaurant::kSession), "Dinner");
  // The description and its id must change together: the row shows the first, while the search and
  // the booking send the second.
  EXPECT_EQ(stored(restaurant::kSessionID), "2");

  ASSERT_TRUE(driver.tap("Area"));
  ASSERT_TRUE(driver.tap("Terrace"));
  ASSERT_TRUE(arrived<RestaurantBookingViewController>());
  EXPECT_EQ(stored(restaurant::kLocationID), "32") << "an id keeps the kind the reply gave it";

  // The key is emptied first so that a stray write would show. A party size has no id, and
  // choosing one must not leave an id under a key used by another chooser.
  platform::UserDefaults::standard().removeObjectForKey(restaurant::kTimeID);
  ASSERT_TRUE(driver.tap("Party Size"));
  ASSERT_TRUE(driver.tap("6"));
  ASSERT_TRUE(arrived<RestaurantBookingViewController>());
  EXPECT_EQ(stored(restaurant::kPartySize), "6");
  EXPECT_EQ(stored(restaurant::kTimeID), "<unset>");
  EXPECT_NE(tree().find("\"Dinner\""), std::string::npos) << "the form shows the choice";

  // Back to the list and in again: the form data's defaults.
  ASSERT_TRUE(driver.goBack());
  ASSERT_TRUE(arrived<RestaurantLocationViewController>());
  ASSERT_TRUE(driver.tap("Rosemary Bistro"));
  ASSERT_TRUE(arrived<RestaurantBookingViewController>());
  EXPECT_EQ(stored(restaurant::kSession), "Lunch");
  EXPECT_EQ(stored(restaurant::kPartySize), "2");
  EXPECT_EQ(stored(restaurant::kArea), "Main room");
}

TEST_F(RestaurantBooking, TheDatePickerStoresTheChosenDay) {
  auto form = formTab();
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver.tap("Date"));
  auto picker = arrived<RestaurantDateViewController>();
  ASSERT_TRUE(picker);
  EXPECT_GOLDEN(tree(), "restaurant-date");
  // Noon keeps the day the same on either side of Greenwich for offsets of less than twelve hours,
  // so the text checked below doesn't depend on the device's zone.
  picker->datePicker->userSetDate(platform::timePointFromSeconds(1798804800));  // 2027-01-01, noon
  ASSERT_TRUE(driver.tap("Choose Date"));
  ASSERT_TRUE(arrived<RestaurantBookingViewController>());
  EXPECT_NE(tree().find("\"Jan 1, 2027\""), std::string::npos);
  // In France the form writes the day as the wheel does, the region's way.
  const std::string region = platform::DateFormatter::regionLocale();
  platform::DateFormatter::setRegionLocale("fr_FR");
  ASSERT_TRUE(driver.tap("Date"));
  ASSERT_TRUE(arrived<RestaurantDateViewController>());
  // The day isn't touched again, so the picker has to start from the stored one. Only the way it
  // is written changes.
  ASSERT_TRUE(driver.tap("Choose Date"));
  ASSERT_TRUE(arrived<RestaurantBookingViewController>());
  // The result is kept in a variable so that the region can be put back before it is checked; the
  // setting is shared and would otherwise stay French for the code that follows.
  const bool french = tree().find("\"1 janv. 2027\"") != std::string::npos;
  platform::DateFormatter::setRegionLocale(region);
  EXPECT_TRUE(french) << tree();

  // A day gone by is not offered: the wheel stops at today.
  ASSERT_TRUE(driver.tap("Date"));
  picker = arrived<RestaurantDateViewController>();
  ASSERT_TRUE(picker);
  const platform::Date now = platform::Date::now();
  picker->datePicker->userSetDate(platform::timePointFromSeconds(now.secondsSince1970 - 3 * 86400));
  ASSERT_TRUE(driver.tap("Choose Date"));
  ASSERT_TRUE(arrived<RestaurantBookingViewController>());
  // The day begins at midnight by the device's clock, so its offset from UTC goes into the bound.
  const platform::Date today =
      platform::CalendarZone::startOfDay(now, platform::CalendarZone::deviceOffsetSeconds(now));
  // At least the start of today, and not an exact moment, because the test is about the day and
  // leaves the time of day open.
  EXPECT_GE(restaurant::bookingDate().secondsSince1970, today.secondsSince1970);
}

TEST_F(RestaurantBooking, TheFormsPictureIsAnAddressUpToAHundredCharactersAndImageDataBeyond) {
  addPicture("room.png", zvtest::solidPng(4, 4, zvtest::kRed));
  // The padding sits in the query, so the address still leads to the same picture at its full
  // length of 100 characters.
  std::string address = urlOf("room.png") + "?pad=";
  // The subtraction is unsigned, so the address must not be longer than 100 before it is padded.
  address += std::string(100 - address.size(), 'x');
  // A one-pixel picture, padded with white space, which the decoder skips.
  std::string inline101 =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  // Guards the padding below: the picture's text has to be shorter than 101 characters for the
  // count of spaces to make sense.
  ASSERT_LT(inline101.size(), 101u);
  inline101 += std::string(101 - inline101.size(), ' ');
  struct Case {
    const char* what;
    std::string image;
    // How many requests for room.png the form should cause: one when the text is an address, none
    // when it is the picture itself.
    std::size_t downloads;
  } cases[] = {{"100 characters: an address", address, 1}, {"101 characters: image data", inline101, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFeed("livebookings@tab_id=8&version=4", bistroForm(c.image));
    // The log keeps the requests of earlier cases, so each case looks at the difference from its
    // own start.
    std::size_t before = requestsFor("room.png");
    auto form = formTab();
    ASSERT_TRUE(form);
    // In both cases a picture must appear, so a form that simply ignored the long text would fail
    // here and not pass for having downloaded nothing.
    EXPECT_TRUE(runUntil([&] { return form->imgBackground->image != nullptr; }));
    EXPECT_EQ(requestsFor("room.png") - before, c.downloads);
    // Closing the tab makes the next case open a new form, which reads the feed just rewritten.
    closeTab();
  }
}

TEST_F(RestaurantBooking, AFormWithoutSessionsStillMovesOn) {
  Value form = bistroForm();
  // An empty list is different from a missing one, but the form treats them alike: no default is
  // stored, and the key cleared at loading stays unset.
  form[0]["sessions"] = Value::array();
  writeFeed("livebookings@tab_id=8&version=4", form);
  ASSERT_TRUE(formTab());
  EXPECT_EQ(stored(restaurant::kSession), "<unset>");
  EXPECT_TRUE(driver.tap("Next")) << "Next is enabled";
}

TEST_F(RestaurantBooking, TheTimesSearchSendsItsArgumentsUpToTheFirstMissingOne) {
  struct Case {
    const char* what;
    const char* removed;
    // The arguments stop at the first value that is missing, in the order given in the first case.
    // Without a session only tab_id is left. Without an area the four before it are sent, and
    // app_code, which comes after it, is lost too.
    std::vector<std::string> sent;
  } cases[] = {
      {"all there", nullptr, {"tab_id", "sessionId", "date", "size", "locationId", "app_code"}},
      {"no session", restaurant::kSessionID, {"tab_id"}},
      {"no area", restaurant::kLocationID, {"tab_id", "sessionId", "date", "size"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = formTab();
    ASSERT_TRUE(form);
    // Removed after the form has loaded, because loading stores the defaults and would put the key
    // back.
    if (c.removed) platform::UserDefaults::standard().removeObjectForKey(c.removed);
    std::size_t before = server->requestsTo(kSearchPath).size();
    ASSERT_TRUE(driver.tap("Next"));
    // Without the business's code the search can't succeed: only what was asked matters here.
    EXPECT_TRUE(runUntil([&] {
      auto times = topAs<RestaurantTimeViewController>();
      return times && !times->activeDownload && server->requestsTo(kSearchPath).size() > before;
    }));
    auto searches = server->requestsTo(kSearchPath);
    ASSERT_EQ(searches.size(), before + 1);
    std::vector<std::string> names;
    for (const auto& [name, value] : searches.back().query) names.push_back(name);
    std::vector<std::string> expected = c.sent;
    // Both lists are sorted, so this compares which arguments were sent and says nothing about
    // their order.
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    // A failed search may leave an alert up, and the next case has to start without it.
    platform::AlertView::discardAll();
    closeTab();
  }
}

TEST_F(RestaurantBooking, NoFreeTimesSaysSoAndReturnsToTheForm) {
  // The reply is well formed and its list of times is empty, so this is the answer "none free" and
  // not a failed request.
  writeFeed("livebookings_search", Value::array({Value{{"times", Value::array()}}}));
  ASSERT_TRUE(timesFrom(formTab()));
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Not Available");
  EXPECT_EQ(alert->message,
            "Sorry, there are no times available for the day and session specified. Please select a different "
            "session or day and try again.");
  ASSERT_TRUE(driver.pressAlertButton("Okay"));
  EXPECT_TRUE(arrived<RestaurantBookingViewController>());
}

TEST_F(RestaurantBooking, TheFirstTimeIsTakenUnlessAnotherIsChosen) {
  auto times = timesFrom(formTab());
  ASSERT_TRUE(times);
  EXPECT_GOLDEN(tree(), "restaurant-times");
  // The first time is stored as soon as the reply is in, before a row is tapped, so a guest can
  // press Next at once.
  EXPECT_EQ(stored(restaurant::kTime), "19:00");
  EXPECT_EQ(stored(restaurant::kTimeID), "LB-1900");
  ASSERT_TRUE(driver.tap("Time"));
  ASSERT_TRUE(driver.tap("19:30"));
  ASSERT_TRUE(arrived<RestaurantTimeViewController>());
  EXPECT_EQ(stored(restaurant::kTime), "19:30");
  // The object is kept as it came. Turning ids into texts or numbers on the way would lose this
  // one.
  EXPECT_EQ(stored(restaurant::kTimeID), R"({"slot":7})");
}

TEST_F(RestaurantBooking, EmptyGuestFieldsAreListedAndTheDetailsPrefillTheNextBooking) {
  timesFrom(formTab());
  ASSERT_TRUE(driver.tap("Next"));
  ASSERT_TRUE(arrived<RestaurantUserViewController>());
  // Tag 23, the email, is left out on purpose, and the message must then name that field and no
  // other.
  const std::pair<int, std::string> typed[] = {{21, "Ada"}, {22, "Lovelace"}, {24, "0123 456"}};
  for (const auto& [tag, text] : typed) {
    ASSERT_TRUE(driver.tapTag(tag));
    ASSERT_TRUE(driver.type(text));
  }
  ASSERT_TRUE(driver.tap("Next"));
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Error");
  EXPECT_EQ(alert->message, "Please complete the following fields:\n * Email\n");
  ASSERT_TRUE(driver.pressAlertButton("Okay"));
  // Looked up without waiting for an arrival, since no new screen should come.
  EXPECT_TRUE(topAs<RestaurantUserViewController>()) << "the guest stays";

  ASSERT_TRUE(driver.tapTag(23));
  ASSERT_TRUE(driver.type("ada@example.com"));
  ASSERT_TRUE(driver.tap("Next"));
  ASSERT_TRUE(arrived<RestaurantConfirmViewController>());
  EXPECT_GOLDEN(tree(), "restaurant-confirm");

  // The next booking starts from the same guest.
  closeTab();
  timesFrom(formTab());
  ASSERT_TRUE(driver.tap("Next"));
  auto guest = arrived<RestaurantUserViewController>();
  ASSERT_TRUE(guest);
  EXPECT_EQ(guest->txtSurname->text, "Lovelace");
  EXPECT_EQ(guest->txtEmail->text, "ada@example.com");
}

TEST_F(RestaurantBooking, ABookingSendsEveryValueEncodedOverHttpsAndEndsOnTheFirstScreen) {
  // The surname holds a space, & and =, the characters that part names and values in a form. Sent
  // as they stand they would split it, and last_name would come back as "Byron ".
  auto confirm = confirmation("Byron & Son=Co");
  ASSERT_TRUE(confirm);
  book();
  auto sent = bookings();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].secure);
  EXPECT_EQ(sent[0].formValue("last_name"), "Byron & Son=Co");
  EXPECT_EQ(sent[0].formValue("time"), "19:00");
  // The chosen time goes out twice: its description as time, and its id as correlationData.
  EXPECT_EQ(sent[0].formValue("correlationData"), "LB-1900");
  EXPECT_EQ(sent[0].formValue("size"), "2");
  EXPECT_EQ(sent[0].formValue("locationId"), "31");
  EXPECT_EQ(sent[0].formValue("sessionId"), "1");
  EXPECT_EQ(sent[0].formValue("tab_id"), "8");
  EXPECT_EQ(sent[0].formValue("mobile"), "0123 456");
  std::vector<std::string> order;
  for (const auto& [name, value] : sent[0].form) order.push_back(name);
  // The names are compared in the order they were sent, unlike those of the search, so a change of
  // order in the post fails here.
  EXPECT_EQ(order, (std::vector<std::string>{"app_code", "tab_id", "sessionId", "date", "time", "size", "locationId",
                                             "correlationData", "first_name", "last_name", "email", "mobile"}));

  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Success");
  EXPECT_EQ(alert->message, "Confirmation Number: RB-40721\nReservationID: 88113");
  ASSERT_TRUE(driver.pressAlertButton("Thanks"));
  // The flow was opened in the form's own tab, so the first screen is the form; from tab 7 it
  // would be the list.
  EXPECT_TRUE(arrived<RestaurantBookingViewController>()) << "the tab's first screen";
}

// A refusal says why. A booking whose answer is lost, late or unreadable
// may have been made: it is "not known", and the same table is not sent
// again, from this screen or a later one.
TEST_F(RestaurantBooking, ABookingWithoutAReadableAnswerIsNotKnownAndNotSentAgain) {
  // A std::string, so that the comparisons with it below look at the text and not at a pointer.
  const std::string notKnown = RestaurantConfirmViewController::kNotKnownTitle;
  struct Case {
    const char* what;
    // Runs after a good reply has been written, and either replaces that reply or sets a handler
    // or fault in front of it.
    std::function<void()> arrange;
    std::string title, message;
  } cases[] = {
      {"refused by the server",
       [&] { writeFeed("livebookings_book", Value::array({Value{{"error", "No table for 2 at 19:00"}}})); }, "Error",
       "No table for 2 at 19:00"},
      // Refused with an error object in place of the list, or with a client
      // error: the restaurant's words, or that it refused, never "not known".
      {"an error object for the list",
       [&] { writeFeed("livebookings_book", Value{{"error", Value{{"message", "Fully booked that evening"}}}}); },
       "Error", "Fully booked that evening"},
      {"a bare code", [&] { writeFeed("livebookings_book", Value::array({Value{{"error", "3"}}})); }, "Error",
       RestaurantConfirmViewController::kRefusedMessage},
      {"409 with an error object",
       [&] {
         // A handler is used because a feed file can't set the status code, and this case needs a
         // 409 together with a readable body.
         server->setHandler(kBookPath, [](const zvserver::RecordedRequest&) -> std::optional<zvserver::Reply> {
           return zvserver::Reply{409, "application/json", R"({"error":"The table was just taken"})"};
         });
       },
       "Error", "The table was just taken"},
      {"not a list", [&] { writeFeed("livebookings_book", Value{{"confirmation_number", "1"}}); }, notKnown,
       RestaurantConfirmViewController::kNotKnownMessage},
      {"a list of no records", [&] { writeFeed("livebookings_book", Value::array({"ok"})); }, notKnown,
       RestaurantConfirmViewController::kNotKnownMessage},
      {"500", [&] { server->setFault(kBookPath, zvserver::Fault::httpStatus(500)); }, notKnown,
       RestaurantConfirmViewController::kNotKnownMessage},
      {"dropped", [&] { server->setFault(kBookPath, zvserver::Fault::droppedConnection().afterTheAnswer()); },
       notKnown, RestaurantConfirmViewController::kNotKnownMessage},
      {"cut", [&] { server->setFault(kBookPath, zvserver::Fault::truncatedBody().afterTheAnswer()); }, notKnown,
       RestaurantConfirmViewController::kNotKnownMessage},
      {"garbled", [&] { server->setFault(kBookPath, zvserver::Fault::garbageBody().afterTheAnswer()); }, notKnown,
       RestaurantConfirmViewController::kNotKnownMessage},
      {"late",
       [&] { server->setFault(kBookPath, zvserver::Fault::delayed(std::chrono::seconds(5)).afterTheAnswer()); },
       notKnown, RestaurantConfirmViewController::kNotKnownMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Forgets the table left open by the case before. With it still stored, this case's booking
    // would be held back and its own answer never seen.
    platform::UserDefaults::standard().removeObjectForKey(RestaurantConfirmViewController::kNotKnownKey);
    // With the log emptied, the counts below are this case's posts alone.
    server->clearLog();
    writeFeed("livebookings_book", Value::array({Value{{"confirmation_number", "RB-40721"}, {"reservation_id", "88113"}}}));
    c.arrange();
    auto confirm = confirmation();
    ASSERT_TRUE(confirm);
    // One second, set before Book is tapped, so that the answer delayed by five seconds is late
    // without a long wait.
    confirm->bookingTimeout = platform::Duration(1);
    book();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, c.title);
    EXPECT_EQ(alert->message, c.message);
    EXPECT_FALSE(confirm->activityIndicator->isAnimating());
    // A refusal is a clear answer, so its button is switched off. An unknown outcome leaves it on,
    // since a tap then explains the state and posts nothing.
    if (c.title != notKnown) {
      EXPECT_FALSE(confirm->btnBook->enabled) << "not booked twice from here";
      ASSERT_TRUE(driver.pressAlertButton("Okay"));
    } else {
      // Book stays live: a tap says why it books nothing.
      ASSERT_TRUE(driver.pressAlertButton(RestaurantConfirmViewController::kKeepButton));
      EXPECT_TRUE(confirm->btnBook->enabled);
      book();
      ASSERT_TRUE(shownAlert());
      EXPECT_EQ(shownAlert()->title, notKnown);
      // Still one post after two taps on Book.
      EXPECT_EQ(bookings().size(), 1u);
      ASSERT_TRUE(driver.pressAlertButton(RestaurantConfirmViewController::kKeepButton));
    }
    EXPECT_TRUE(topAs<RestaurantConfirmViewController>()) << "the guest stays on the confirmation";
    // The service works again from here on, so a second post would succeed. That it isn't made is
    // therefore the app's own doing.
    server->clearFaults();
    server->clearHandlers();
    closeTab();
    // A refused table is not remembered, so the second half, which books it again, doesn't apply.
    if (c.title != notKnown) continue;
    // The same table again, the service answering now: not sent.
    ASSERT_TRUE(confirmation());
    book();
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->title, notKnown);
    // The record outlives the screen: this is a new confirmation, and the count still holds the
    // first post alone.
    EXPECT_EQ(bookings().size(), 1u);
    platform::AlertView::discardAll();
    closeTab();
  }
}

// The table whose answer was lost is named at every launch while its day
// has not passed, and booked again only once the guest, having asked the
// restaurant, says it was not booked.
TEST_F(RestaurantBooking, ATableNotKnownIsNamedAtLaunchAndBookedAgainOnlyOnTheGuestsWord) {
  // Plays a new start of the app: it drops the alerts on show, resets the launch tasks, reports
  // the tabs as shown and returns the alert that follows, or null. UserDefaults are left alone, as
  // they would be in a real restart.
  auto relaunch = [&] {
    platform::AlertView::discardAll();
    LaunchTasks::reset();
    LaunchTasks::tabsShown();
    settleAll();
    return shownAlert();
  };
  // An earlier run's table of a day gone by is forgotten, not named.
  platform::UserDefaults::standard().setObject(
      RestaurantConfirmViewController::kNotKnownKey,
      Value::array({Value{{"tab_id", kBistroTab}, {"locationId", "1"}, {"sessionId", "2"}, {"date", "2013-12-30"},
                          {"time", "19:00"}, {"size", "2"}}}));
  EXPECT_FALSE(relaunch());
  // The old record must be gone from storage too; merely not naming it would leave it there for
  // the next launch.
  EXPECT_TRUE(platform::UserDefaults::standard().objectForKey(RestaurantConfirmViewController::kNotKnownKey).is_null());

  ASSERT_TRUE(confirmation());
  server->setFault(kBookPath, zvserver::Fault::droppedConnection().afterTheAnswer());
  book();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, RestaurantConfirmViewController::kNotKnownTitle);
  server->clearFaults();
  // Read now because the next form to open puts its own defaults under these keys.
  const std::string size = stored(restaurant::kPartySize), time = stored(restaurant::kTime);
  closeTab();

  auto named = relaunch();
  ASSERT_TRUE(named);
  EXPECT_EQ(named->title, RestaurantConfirmViewController::kNotKnownTitle);
  // The message has to name the table itself, here "table for 2 on " and " at 19:00 was booked".
  // The day between them is left out of the check because it depends on when the test runs.
  EXPECT_NE(named->message.find("table for " + size + " on "), std::string::npos) << named->message;
  EXPECT_NE(named->message.find(" at " + time + " was booked"), std::string::npos) << named->message;
  platform::AlertView::discardAll();

  auto confirm = confirmation();
  ASSERT_TRUE(confirm);
  book();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, RestaurantConfirmViewController::kNotKnownTitle);
  // The single post is the one whose answer was lost.
  EXPECT_EQ(bookings().size(), 1u) << "not sent while not known";
  // The guest's word books it.
  ASSERT_TRUE(driver.pressAlertButton(RestaurantConfirmViewController::kNotBookedButton));
  // The guest's word leads into the same delayed post as a tap on Book, so the clock is moved on
  // once more.
  advance(RestaurantConfirmViewController::kBookingDelay);
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, "Success");
  // The lost booking and this one. The success also clears the record, which the launch below
  // confirms.
  EXPECT_EQ(bookings().size(), 2u);
  closeTab();
  EXPECT_FALSE(relaunch()) << "nothing left to name";
}

// The 19:30 table's answer is lost: until the guest answers, no table of
// that restaurant on that day is posted, whatever changed (the time, the
// party, the area); Book names the lost one, with Not booked beside
// keeping it. Another day books at once; Not booked books this one.
TEST_F(RestaurantBooking, ATableNotKnownHoldsBackEveryTableOfThatRestaurantAndDay) {
  // 19:30 and not the default 19:00, so that the messages below show which table they name: the
  // lost one or the one being booked.
  ASSERT_TRUE(confirmationOf({}, "19:30"));
  server->setFault(kBookPath, zvserver::Fault::droppedConnection().afterTheAnswer());
  book();
  server->clearFaults();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->message, RestaurantConfirmViewController::kNotKnownMessage);
  platform::AlertView::discardAll();
  closeTab();
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> choices;
    const char* time;
    // Whether the lost table should stop this one. It does while the restaurant and the day are
    // the same, and changes of time, party or area make no difference.
    bool held;
  };
  // The first three stay on the lost table's day and the last moves to the next. Its choice is
  // empty because the Date row is set on the wheel and has no text to tap.
  const Case cases[] = {
      {"19:00", {}, nullptr, true},
      {"a party of 4", {{"Party Size", "4"}}, "19:30", true},
      {"the terrace", {{"Area", "Terrace"}}, "19:30", true},
      {"the next day", {{"Date", ""}}, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is not cleared in this test, so the posts are counted from the start of each case.
    const std::size_t before = bookings().size();
    auto confirm = confirmationOf(c.choices, c.time);
    ASSERT_TRUE(confirm);
    book();
    ASSERT_TRUE(shownAlert());
    if (!c.held) {
      EXPECT_EQ(shownAlert()->title, "Success");
      // The other day's booking goes through without a question, and the lost table stays on
      // record, as the last part of the test relies on.
      EXPECT_EQ(bookings().size(), before + 1);
      platform::AlertView::discardAll();
      closeTab();
      continue;
    }
    EXPECT_EQ(shownAlert()->title, RestaurantConfirmViewController::kNotKnownTitle);
    // The message names the lost table for 2 at 19:30 even when the case asks for 4 people or
    // another time, so it must come from the stored record and not from the form's choices.
    EXPECT_NE(shownAlert()->message.find("your table for 2 on "), std::string::npos) << shownAlert()->message;
    EXPECT_NE(shownAlert()->message.find(" at 19:30 was booked"), std::string::npos) << shownAlert()->message;
    ASSERT_TRUE(driver.pressAlertButton(RestaurantConfirmViewController::kKeepButton));
    settleAll();
    // Checked after settling, so that a post started by the button would have been counted.
    EXPECT_EQ(bookings().size(), before) << "nothing posted before the guest's answer";
    EXPECT_TRUE(confirm->btnBook->enabled) << "a tap names it again";
    closeTab();
  }
  // 19:00, and the guest, having asked the restaurant, says 19:30 was not booked.
  const std::size_t before = bookings().size();
  ASSERT_TRUE(confirmation());
  book();
  ASSERT_TRUE(driver.pressAlertButton(RestaurantConfirmViewController::kNotBookedButton));
  advance(RestaurantConfirmViewController::kBookingDelay);
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, "Success");
  auto sent = bookings();
  ASSERT_EQ(sent.size(), before + 1);
  // What is posted is the table now on the form. The lost 19:30 one is only cleared, not sent
  // again.
  EXPECT_EQ(sent.back().formValue("time"), "19:00");
  // With no table left open the key itself is gone and doesn't stay behind as an empty list.
  EXPECT_TRUE(platform::UserDefaults::standard().objectForKey(RestaurantConfirmViewController::kNotKnownKey).is_null());
}

TEST_F(RestaurantBooking, OnATabletATapWhileAChooserShowsOnlyClosesIt) {
  // Set before the form opens, because the layout and the choice between a popover and a pushed
  // screen both ask the device.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto form = formTab();
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver.tap("Session"));
  ASSERT_TRUE(form->popOverController && form->popOverController->isPopoverVisible());
  EXPECT_GOLDEN(tree(), "restaurant-tablet-sessions");
  // The tap goes to another row while the popover is up. The form closes the popover and returns
  // before it makes a chooser for that row.
  ASSERT_TRUE(driver.tap("Area"));
  EXPECT_FALSE(form->popOverController->isPopoverVisible());
  EXPECT_TRUE(topAs<RestaurantBookingViewController>()) << "nothing was opened";

  ASSERT_TRUE(driver.tap("Session"));
  ASSERT_TRUE(driver.tap("Dinner"));
  // A choice closes the popover through the form's delegate call, which also reloads the rows;
  // nothing was pushed, so no return to the form would refresh them.
  EXPECT_FALSE(form->popOverController->isPopoverVisible());
  EXPECT_EQ(stored(restaurant::kSession), "Dinner");
  EXPECT_NE(tree().find("\"Dinner\""), std::string::npos) << "the form shows the choice";
}

}  // namespace
}  // namespace zv

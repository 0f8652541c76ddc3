/*
 * Drives the notepad through its screens as a user would, from list to editor and back, and checks
 * the rows, the paper, the header button, alerts and stored records. Most tests write notes
 * straight into the store with storeNote, open the list and then act through the driver. The
 * helpers look up the editor and the cells afresh on every call, so they follow whatever is on
 * screen. Golden comparisons of the view tree are taken at settled points along the way.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "features/tools/NoteCell.h"
#include "features/tools/NotepadController.h"
#include "features/tools/NotepadListController.h"
#include "features/tools/ToolsScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "platform/services/compose/Outbox.h"
#include "platform/services/testing/MimeReader.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "testing/Golden.h"

namespace zv {
namespace {

// Shared setup and helpers. The ASSERT macros inside the void helpers leave only the helper, so
// the calling test goes on after such a failure.
class Notepad : public zvtest::FeatureTabs {
 protected:
  Notepad() : FeatureTabs("toolstest", ToolsScreens::registerScreens) {}
  void TearDown() override {
    // The mail test installs a device profile that can't send mail; without the reset it would
    // carry over into later tests.
    platform::Device::reset();
    FeatureTabs::TearDown();
  }
  std::shared_ptr<NotepadListController> openList() {
    return std::dynamic_pointer_cast<NotepadListController>(open(tabDescriptor("NotepadListController", "Notepad", 70)));
  }
  // A note written some hours ago.
  void storeNote(const std::string& text, double hoursAgo) {
    NoteRecord record;
    record.text = text;
    // Ages are given in hours before now, so tests can choose both the order of the list and the
    // phrase each row shows.
    record.createdAt = platform::Date::now().addingSeconds(-hoursAgo * 3600);
    long long id = 0;
    ASSERT_FALSE(NotesDataManager::sharedInstance().updateNotesData("Note", "noteId", store(), record, &id));
  }
  // Null unless the top screen is an editor. In the grid container the editor goes to
  // shell->opened instead, so this helper is no use there.
  std::shared_ptr<NotepadController> editor() const {
    return navigation ? std::dynamic_pointer_cast<NotepadController>(navigation->topViewController()) : nullptr;
  }
  // The rows of the list as "text | phrase".
  std::vector<std::string> rows(const NotepadListController& list) const {
    // Asks the table rather than list.result, so the data source and the cell's labels are tested
    // too. A cell of another class turns into "?" and shows up in the comparison instead of
    // crashing.
    std::vector<std::string> out;
    for (int r = 0; r < list.notepadList->numberOfRowsInSection(0); ++r) {
      auto cell = std::dynamic_pointer_cast<NoteCell>(list.notepadList->cellForRowAtIndexPath({0, r}));
      out.push_back(cell ? cell->title->text + " | " + cell->createdDay->text : "?");
    }
    return out;
  }
  std::string alertText() const {
    // The most recent alert, or an empty string when none is showing.
    auto alerts = platform::AlertView::visibleAlerts();
    return alerts.empty() ? "" : alerts.back()->title + ": " + alerts.back()->message;
  }
  std::string paperText() const { return editor()->notePadView->noteTextView->text; }
  // Replaces the paper's text as the user would: tap into it and type.
  void write(const std::string& text) {
    // The tap starts editing, which brings up the Done button. Deleting one character at a time
    // takes the path of real key presses, and write("") simply leaves the paper empty.
    auto paper = editor()->notePadView->noteTextView;
    ASSERT_TRUE(driver.tapView(paper));
    while (!paper->text.empty()) paper->userDeleteBackward();
    ASSERT_TRUE(driver.type(text));
  }
  std::string headerButton() const {
    auto item = editor()->navigationItem()->rightBarButtonItem;
    return item ? item->displayTitle() : "";
  }
};

TEST_F(Notepad, AWrittenNoteSurvivesARelaunch) {
  auto list = openList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->notepadList->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(driver.findText("There are no notes yet."));
  EXPECT_GOLDEN(driver.tree(), "notepad-empty");

  ASSERT_TRUE(driver.tap("Add"));
  ASSERT_TRUE(editor());
  // With nothing stored there is neither a newer nor an older note to step to.
  EXPECT_FALSE(editor()->prevBtn->enabled);
  EXPECT_FALSE(editor()->nextBtn->enabled);
  EXPECT_EQ(headerButton(), "Done") << "a new note opens in editing";
  ASSERT_TRUE(driver.type("Pick up the cake at four"));
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "notepad-editor-new");
  ASSERT_TRUE(driver.tap("Done"));
  EXPECT_EQ(headerButton(), "Add");
  EXPECT_EQ(editor()->noteDetails.noteId, 1);
  ASSERT_TRUE(driver.goBack());
  EXPECT_EQ(rows(*list), std::vector<std::string>{"Pick up the cake at four | Today"});
  EXPECT_FALSE(driver.findText("There are no notes yet."));

  // The old screens are let go before the database is reopened; list in particular holds records
  // of the old one in its result. What the next list shows can then come only from the file.
  window.reset();
  navigation.reset();
  list.reset();
  shell->relaunchDatabase();
  advance(2 * 24 * 3600);
  list = openList();
  EXPECT_EQ(rows(*list), std::vector<std::string>{"Pick up the cake at four | 2 days ago"});
  EXPECT_GOLDEN(driver.tree(), "notepad-list-one");
}

// The ages pick out different phrases: 1 hour is Today, 30 hours Yesterday, and 20 days two full
// weeks with six days over, hence "2 weeks".
TEST_F(Notepad, TheEditorPagesThroughTheNotesNewestFirst) {
  storeNote("Oldest: winter tyres", 24 * 20);
  storeNote("Middle: dentist on Friday", 30);
  storeNote("Newest: buy stamps", 1);
  auto list = openList();
  EXPECT_EQ(rows(*list), (std::vector<std::string>{"Newest: buy stamps | Today",
                                                   "Middle: dentist on Friday | Yesterday",
                                                   "Oldest: winter tyres | 2 weeks"}));
  EXPECT_GOLDEN(driver.tree(), "notepad-list-three");
  ASSERT_TRUE(driver.tap("Newest: buy stamps"));
  ASSERT_TRUE(editor());
  EXPECT_EQ(paperText(), "Newest: buy stamps");
  EXPECT_FALSE(editor()->prevBtn->enabled);
  EXPECT_TRUE(editor()->nextBtn->enabled);
  // Next goes to the older note and Prev to the newer one, so the newest note has Prev disabled
  // and the oldest has Next disabled.
  ASSERT_TRUE(driver.tap("Next"));
  EXPECT_EQ(paperText(), "Middle: dentist on Friday");
  EXPECT_TRUE(editor()->prevBtn->enabled);
  ASSERT_TRUE(driver.tap("Next"));
  EXPECT_EQ(paperText(), "Oldest: winter tyres");
  EXPECT_FALSE(editor()->nextBtn->enabled);
  EXPECT_EQ(headerButton(), "Add");
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "notepad-editor-oldest");
  ASSERT_TRUE(driver.tap("Prev"));
  EXPECT_EQ(paperText(), "Middle: dentist on Friday");
}

// Tries Done on an unchanged text, on an emptied one and on a changed one. The order of the rows
// tells them apart, since a save renews createdAt and so moves the note to the top.
TEST_F(Notepad, OnlyAChangedTextIsStoredAndAnEditedNoteMovesToTheTop) {
  storeNote("A", 50);
  storeNote("B", 30);
  storeNote("C", 2);
  auto list = openList();
  ASSERT_TRUE(driver.tap("A"));
  EXPECT_EQ(headerButton(), "Done") << "opening a note starts editing it";
  ASSERT_TRUE(driver.tap("Done"));
  EXPECT_EQ(headerButton(), "Add");
  write("");
  ASSERT_TRUE(driver.tap("Done"));
  // Had either Done stored anything, A would now read Today and stand first.
  EXPECT_EQ(rows(*list), (std::vector<std::string>{"C | Today", "B | Yesterday", "A | 2 days ago"}))
      << "an unchanged or empty text stores nothing";

  write("A, with more");
  ASSERT_TRUE(driver.tap("Done"));
  ASSERT_TRUE(driver.goBack());
  EXPECT_EQ(rows(*list), (std::vector<std::string>{"A, with more | Today", "C | Today", "B | Yesterday"}));
  // Still three records, so the edit overwrote A instead of adding a fourth note.
  EXPECT_EQ(store()->fetch(platform::FetchRequest("Note")).objects.size(), 3u);
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "notepad-list-edited-on-top");
}

// The new note gets the very words of the note shown before it. If the editor compared them with
// that earlier text, it would take the note as unchanged and store nothing.
TEST_F(Notepad, ANewNoteEqualToTheOneShownIsStoredAndKeepsItsEditing) {
  storeNote("Milk", 3);
  auto list = openList();
  ASSERT_TRUE(driver.tap("Milk"));
  ASSERT_TRUE(driver.tap("Done"));
  ASSERT_TRUE(driver.tap("Add"));
  EXPECT_EQ(headerButton(), "Done");
  EXPECT_EQ(paperText(), "");
  // Lets the change to the new note run its full length before typing. The record then has id 0,
  // meaning it isn't stored yet; storeNote took id 1, so the save below gives 2.
  advance(NotepadController::kCurlSeconds);
  EXPECT_EQ(editor()->noteDetails.noteId, 0);
  ASSERT_TRUE(driver.type("Milk"));
  ASSERT_TRUE(driver.tap("Done"));
  EXPECT_EQ(editor()->noteDetails.noteId, 2) << "the same words are a note of their own";

  // The paper still tells the editor, so a later edit gets its Done button and is saved.
  write("Milk and eggs");
  EXPECT_EQ(headerButton(), "Done");
  ASSERT_TRUE(driver.tap("Done"));
  ASSERT_TRUE(driver.goBack());
  EXPECT_EQ(rows(*list), (std::vector<std::string>{"Milk and eggs | Today", "Milk | Today"}));
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "notepad-list-same-words-twice");
}

// Old is at index 1 and New at index 0, so deleting Old must step back to index 0 rather than stay
// at a place that no longer exists.
TEST_F(Notepad, DeletingShowsTheNoteBeforeAndTheLastDeletionClosesTheEditor) {
  storeNote("Old", 10);
  storeNote("New", 1);
  auto list = openList();
  ASSERT_TRUE(driver.tap("Old"));
  ASSERT_TRUE(driver.tap("Delete"));
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "notepad-delete-sheet");
  // Cancel must keep the note. Had it deleted Old, the confirmed deletion after it would have
  // taken New and closed the editor, leaving no paper to read.
  ASSERT_TRUE(driver.pressAlertButton("Cancel"));
  ASSERT_TRUE(driver.tap("Delete"));
  ASSERT_TRUE(driver.pressAlertButton("Delete Notes"));
  EXPECT_EQ(paperText(), "New");
  EXPECT_EQ(editor()->currentNoteIndex, 0);
  EXPECT_FALSE(editor()->nextBtn->enabled);
  ASSERT_TRUE(driver.tap("Delete"));
  ASSERT_TRUE(driver.pressAlertButton("Delete Notes"));
  EXPECT_EQ(navigation->topViewController(), list) << "no notes left: the editor closes";
  EXPECT_EQ(list->notepadList->numberOfRowsInSection(0), 0);
}

TEST_F(Notepad, AFailedSaveOrDeletionIsReportedAndTheNoteStays) {
  storeNote("Keep", 1);
  {
    // Makes the store fail on purpose. Triggers are kept in the database file, so these two, added
    // over a second connection, also stop the app's own updates and deletions with an error. The
    // note is stored beforehand and reading still works.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store()->file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER no_delete BEFORE DELETE ON Note BEGIN SELECT RAISE(ABORT, 'full'); END;"
                           "CREATE TRIGGER no_update BEFORE UPDATE ON Note BEGIN SELECT RAISE(ABORT, 'full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  auto list = openList();
  ASSERT_TRUE(driver.tap("Keep"));
  write("Keep this edit");
  ASSERT_TRUE(driver.tap("Done"));
  EXPECT_EQ(alertText(), "Error: Your note could not be saved.");
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "notepad-save-failed");
  ASSERT_TRUE(driver.pressAlertButton("Dismiss"));
  EXPECT_EQ(paperText(), "Keep this edit") << "the words stay on the paper for another try";
  EXPECT_EQ(headerButton(), "Done");
  ASSERT_TRUE(driver.tap("Delete"));
  ASSERT_TRUE(driver.pressAlertButton("Delete Notes"));
  EXPECT_EQ(alertText(), "Error: The note could not be deleted.");
  ASSERT_TRUE(driver.pressAlertButton("Dismiss"));
  // editor() is null when another screen is on top, so this holds only if the editor is still
  // open.
  EXPECT_EQ(navigation->topViewController(), editor());
  ASSERT_TRUE(driver.goBack());
  // The list shows the stored words, not the edit that failed to save.
  EXPECT_EQ(rows(*list), std::vector<std::string>{"Keep | Today"});
}

// Checks the message twice: in the composer before sending, then in the file the outbox wrote,
// parsed back as MIME. The second half takes mail away from the device and expects an alert.
TEST_F(Notepad, ANoteIsMailedAsPlainText) {
  storeNote("Gate code 4711", 1);
  openList();
  ASSERT_TRUE(driver.tap("Gate code 4711"));
  ASSERT_TRUE(driver.tap("Email"));
  ASSERT_FALSE(shell->presented.empty());
  auto composer = std::dynamic_pointer_cast<platform::MailComposeViewController>(shell->presented.back());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->message().subject, "My Note!");
  EXPECT_EQ(composer->message().body, "Gate code 4711");
  EXPECT_FALSE(composer->message().isHTML);
  // The editor fills in subject and body only, so the test supplies the recipient as the user
  // would.
  composer->setToRecipients({"sam@example.com"});
  ASSERT_TRUE(composer->send());
  settleAll();
  EXPECT_EQ(alertText(), "Message: Email has been sent!");
  EXPECT_GOLDEN(driver.tree(), "notepad-mail-sent");
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  ASSERT_EQ(platform::Outbox::list().size(), 1u);
  std::ifstream in(platform::Outbox::folder() / platform::Outbox::list().front(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto mail = servicestest::readMime(text.str());
  EXPECT_EQ(mail.header("subject"), "My Note!");
  EXPECT_NE(mail.body.find("Gate code 4711"), std::string::npos);
  EXPECT_EQ(navigation->topViewController(), editor()) << "the composer closed";

  auto device = platform::DeviceProfile::phone();
  device.canSendMail = false;
  platform::Device::setProfile(device);
  ASSERT_TRUE(driver.tap("Email"));
  EXPECT_EQ(alertText(), "Error: Mail is not setup");
}

// Thirty lines of text make the content taller than the paper, so scrolling has to add lines to
// those laid at the start.
TEST_F(Notepad, RuledLinesFollowTheTextOncePerLinePosition) {
  std::string longNote;
  for (int i = 1; i <= 30; ++i) longNote += "Line " + std::to_string(i) + " of the packing list\n";
  storeNote(longNote, 1);
  auto list = openList();
  ASSERT_TRUE(driver.tapView(list->notepadList->cellForRowAtIndexPath({0, 0})));
  ASSERT_TRUE(editor());
  auto paper = editor()->notePadView;
  auto text = paper->noteTextView;
  window->layoutIfNeeded();
  // The line pictures under the text.
  auto lines = [&text] {
    std::size_t n = 0;
    // Counts only the text view's own image views; the margin is a sibling of the text view and
    // the header labels are another class.
    for (const auto& v : text->subviews()) n += v->isKindOf("ImageView") ? 1 : 0;
    return n;
  };
  std::size_t atStart = lines();
  // 367 / 23 is 15.96, cut down to 15 lines.
  EXPECT_EQ(atStart, static_cast<std::size_t>(367 / NotepadView::kLineSpacing));
  // Up and down over the same text: lines are laid where none lies yet, never again.
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass moves 12 * 40 = 480 points down and back. Going down adds the line under the last
    // text line, and arriving at the top rules the whole content.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(driver.scroll(text, 0, 40));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(driver.scroll(text, 0, -40));
  }
  std::size_t afterScrolling = lines();
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(driver.scroll(text, 0, 40));
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(driver.scroll(text, 0, -40));
  // Another full pass adds nothing, because each index is already in lines_.
  EXPECT_EQ(lines(), afterScrolling);
  // Back at the top the whole text is ruled, one line per position.
  double h = std::max(text->contentSize.height, paper->frame().height());
  EXPECT_EQ(afterScrolling, static_cast<std::size_t>(h / NotepadView::kLineSpacing));
  EXPECT_GT(afterScrolling, atStart);
  EXPECT_EQ(text->contentSize.width, text->frame().width() - NotepadView::kMarginX) << "no sideways scrolling";
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "notepad-ruled-long-note");

  // A keyboard of known height leaves the text above it, and gives the room back.
  ASSERT_TRUE(driver.tap("Done"));
  // Called directly because editing started by a tap reports no keyboard height and so never
  // resizes the text view.
  paper->keyboardAppear(216.0);
  EXPECT_EQ(text->frame().height(), 375 - 216 + 40);
  EXPECT_EQ(headerButton(), "Done");
  paper->keyboardDidHide(216.0);
  EXPECT_EQ(text->frame().height(), 375);
}

// In the grid the shell takes over: header buttons are recorded in leftButtons as type and title,
// and the editor lands in shell->opened instead of on the navigation stack.
TEST_F(Notepad, TheGridContainerShowsTheHeaderButtons) {
  shell->grid = true;
  storeNote("In a panel", 1);
  auto list = openList();
  ASSERT_EQ(shell->leftButtons.back(), (std::pair<int, std::string>{4, ""}));
  ASSERT_TRUE(driver.tap("In a panel"));
  ASSERT_EQ(shell->opened.size(), 1u);
  auto panel = std::dynamic_pointer_cast<NotepadController>(shell->opened.back());
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->notePadView->noteTextView->text, "In a panel");
  // Cleared so that the action run below can only be the one startDidEditing installs along with
  // the Done button.
  shell->leftAction = nullptr;
  panel->startDidEditing();
  EXPECT_EQ(shell->leftButtons.back(), (std::pair<int, std::string>{-1, "Done"}));
  panel->notePadView->noteTextView->text = "In a panel, edited";
  // Runs Done, which must both store the text and bring back the add button.
  shell->leftAction();
  EXPECT_EQ(shell->leftButtons.back(), (std::pair<int, std::string>{4, ""}));
  list->refreshView();
  EXPECT_EQ(rows(*list), std::vector<std::string>{"In a panel, edited | Today"});
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "notepad-grid-edited");
}

}  // namespace
}  // namespace zv

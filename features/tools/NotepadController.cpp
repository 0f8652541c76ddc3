/*
 * Edits one note on a paper page and steps through the stored ones. noteDetails describes the note
 * being edited, currentNoteIndex is the position Prev and Next step from, and noteStateAdd decides
 * whether the header button offers Add or Done. Done hands the text to NotesDataManager; Add
 * clears the paper and, after the curl, begins a note with id 0. The stored list is fetched anew
 * whenever it is needed, so positions are checked against its present size. The list screen is
 * asked to refresh as this one leaves.
 */
#include "features/tools/NotepadController.h"

#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

using platform::Rect;

namespace {

// Lays out the page for either device from its frame alone. An owner of another class gets the
// bare background, since there are no outlets to fill.
std::shared_ptr<platform::View> buildEditor(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(1.0, 0.98, 0.86);
  auto* editor = dynamic_cast<NotepadController*>(&owner);
  if (!editor) return view;
  double W = frame.width(), H = frame.height();
  auto paper = std::make_shared<NotepadView>(Rect(0, 0, W, H));
  paper->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(paper);
  // Called by hand because the paper is built in code, with no interface file loader to do it.
  paper->awakeFromNib();
  editor->notePadView = paper;

  // The step, delete, mail and cancel buttons along the foot of the paper.
  const char* titles[] = {"Prev", "Next", "Delete", "Email", "Cancel"};
  // Same order as the titles; the loop pairs the two arrays by index, so a new button needs an
  // entry in both.
  std::shared_ptr<platform::Button>* outlets[] = {&editor->prevBtn, &editor->nextBtn, &editor->trashBtn,
                                                  &editor->emailBtn, &editor->cancelBtn};
  // Five equal slots between margins of 6. At 320 wide a slot is 61.6, and each button is 4
  // narrower, so the row runs from 8 to 312 with gaps of 4.
  double width = (W - 12) / 5;
  for (int i = 0; i < 5; ++i) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect,
                                                     Rect(6 + width * i + 2, H - 50, width - 4, 36));
    button->setTitle(localizedString(titles[i]));
    button->titleLabel()->font = platform::Font::boldSystemFont(13);
    // Only the top margin gives way, so the buttons stay at the foot when the page grows taller.
    button->autoresizingMask = platform::ViewAutoresizingFlexibleTopMargin;
    view->addSubview(button);
    *outlets[i] = button;
  }
  return view;
}

}  // namespace

void NotepadController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildEditor(o, Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildEditor(o, Rect(0, 0, 768, 911)); });
}

NotepadController::NotepadController() = default;

NotepadController::~NotepadController() {
  // A curl may still be running; its task is taken off the run loop along with the controller.
  if (newNoteTask_) platform::RunLoop::main().cancel(newNoteTask_);
}

// Null when there is no shell or no database.
std::shared_ptr<platform::RecordStore> NotepadController::context() const {
  auto shell = appDelegate();
  auto* database = shell ? shell->database() : nullptr;
  return database ? database->managedObjectContext() : nullptr;
}

NoteList NotepadController::storedNotes() const {
  return NotesDataManager::sharedInstance().getObjectsFromContext("Note", "createdAt", false, context());
}

void NotepadController::viewDidLoad() {
  ParentViewController::viewDidLoad();
  // Starts from an empty note dated now. This wipes noteDetails, so a stored note may be filled in
  // only after the view has loaded.
  noteDetails = NoteRecord{};
  noteDetails.createdAt = platform::Date::now();
  if (notePadView) notePadView->delegate = weakAs<NotepadDelegates>();
  showHeader(noteDetails.createdAt);
  currentNoteIndex = 0;
  // The buttons belong to the view, which this controller owns. A strong pointer in their actions
  // would be a cycle that keeps the controller alive.
  std::weak_ptr<NotepadController> weak = sharedAs<NotepadController>();
  auto wire = [&weak](const std::shared_ptr<platform::Button>& button, void (NotepadController::*action)()) {
    // Outlets stay null if the page was built without its buttons.
    if (!button) return;
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action] {
      if (auto self = weak.lock()) (self.get()->*action)();
    });
  };
  wire(prevBtn, &NotepadController::prev);
  wire(nextBtn, &NotepadController::next);
  wire(trashBtn, &NotepadController::trash);
  wire(emailBtn, &NotepadController::email);
  wire(cancelBtn, &NotepadController::cancel);
  rightBarButton();
  activeActions();
}

void NotepadController::viewDidAppear(bool animated) {
  ParentViewController::viewDidAppear(animated);
  if (!notePadView || !notePadView->noteTextView) return;
  notePadView->noteTextView->becomeFirstResponder();
  // Opening any note puts it straight into editing.
  notePadView->keyboardAppear(std::nullopt);
}

void NotepadController::viewWillDisappear(bool animated) {
  ParentViewController::viewWillDisappear(animated);
  endEditing();
  refreshList();
}

void NotepadController::childViewWillDisappear(bool animated) {
  ParentViewController::childViewWillDisappear(animated);
  endEditing();
  refreshList();
}

void NotepadController::endEditing() {
  // Resigns only if the text view has the keyboard, so the call does no harm when nothing is being
  // edited.
  if (notePadView && notePadView->noteTextView && notePadView->noteTextView->isFirstResponder())
    notePadView->noteTextView->resignFirstResponder();
}

void NotepadController::refreshList() {
  // The list is held weakly and may be gone already; then there is nothing to refresh.
  if (auto list = delegate.lock()) list->refreshView();
}

void NotepadController::showHeader(platform::Date date) {
  if (!notePadView) return;
  auto& manager = NotesDataManager::sharedInstance();
  notePadView->loadHeader(manager.changedDelta(date), manager.getFormattedDateNTime(date));
}

void NotepadController::setTextViewContents(const std::shared_ptr<platform::ManagedObject>& note) {
  if (!note) return;
  // Forces the view to load first. Otherwise viewDidLoad would run later and overwrite the details
  // and header set below.
  view();
  noteDetails.noteId = note->integerValue("noteId");
  // The stored text is kept so that save can tell whether anything was changed.
  noteDetails.prevtext = note->stringValue("text");
  if (notePadView && notePadView->noteTextView) notePadView->noteTextView->text = noteDetails.prevtext;
  showHeader(note->dateValue("createdAt").value_or(platform::Date{}));
  noteStateAdd = true;
  rightBarButton();
  activeActions();
}

// Editing dates the note anew: the time of this call goes into the header and, through
// noteDetails, into the next save.
void NotepadController::startDidEditing() {
  noteDetails.createdAt = platform::Date::now();
  showHeader(noteDetails.createdAt);
  noteStateAdd = false;
  rightBarButton();
}

void NotepadController::rightBarButton() {
  std::weak_ptr<NotepadController> weak = sharedAs<NotepadController>();
  auto shell = appDelegate();
  // Without a shell there is no custom header, so the plain navigation item is used. The other
  // branches may therefore use shell without a check.
  bool classic = !shell || shell->olderVersionOfApp();
  if (noteStateAdd) {
    auto add = [weak] {
      if (auto self = weak.lock()) self->addNote();
    };
    if (classic)
      navigationItem()->rightBarButtonItem =
          std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Add, add);
    else
      shell->addNavigationBarButtonLeftWithType(kHeaderAddType, "", add);
  } else {
    auto done = [weak] {
      if (auto self = weak.lock()) self->save();
    };
    if (classic)
      navigationItem()->rightBarButtonItem =
          std::make_shared<platform::BarButtonItem>(localizedString("Done"), platform::BarButtonItemStyle::Done, done);
    else
      shell->addNavigationBarButtonLeftWithType(kHeaderTitledType, localizedString("Done"), done);
  }
}

void NotepadController::activeActions() {
  // With three notes, position 0 has only Next enabled and position 2 only Prev. next and prev
  // step without a limit of their own and rely on this.
  if (prevBtn) prevBtn->enabled = currentNoteIndex > 0;
  if (nextBtn) nextBtn->enabled = currentNoteIndex + 1 < static_cast<int>(storedNotes().size());
}

void NotepadController::save() {
  endEditing();
  std::string text = notePadView && notePadView->noteTextView ? notePadView->noteTextView->text : "";
  // Empty or unchanged text is not stored, but the header still goes back to Add.
  if (!text.empty() && text != noteDetails.prevtext) {
    noteDetails.text = text;
    long long newId = 0;
    auto error = NotesDataManager::sharedInstance().updateNotesData("Note", "noteId", context(), noteDetails, &newId);
    if (error) {
      // The text stays on the paper, so Done can try again.
      alert(localizedString("Error"), localizedString("Your note could not be saved."), localizedString("Dismiss"));
      // Leaving here skips the switch to Add, so the header keeps its Done button.
      return;
    }
    // A newly stored note has its id kept, so that a later save or delete means this note; zero
    // leaves the present id as it is.
    if (newId) noteDetails.noteId = newId;
  }
  noteStateAdd = true;
  rightBarButton();
  activeActions();
}

void NotepadController::addNote() {
  noteStateAdd = false;
  rightBarButton();
  platform::View::transition(view(), kCurlSeconds, [] {});
  if (notePadView && notePadView->noteTextView) notePadView->noteTextView->text.clear();
  // A second tap during the curl replaces the waiting task, so the new note is begun once and not
  // twice.
  if (newNoteTask_) platform::RunLoop::main().cancel(newNoteTask_);
  std::weak_ptr<NotepadController> weak = sharedAs<NotepadController>();
  // Waits as long as the curl takes, so the keyboard comes up after the page has turned.
  newNoteTask_ = platform::RunLoop::main().postAfter(platform::Duration(kCurlSeconds), [weak] {
    if (auto self = weak.lock()) {
      // Cleared before the work starts, since the task has run and its id must not be cancelled
      // later.
      self->newNoteTask_ = 0;
      self->addNewNotes();
    }
  });
}

void NotepadController::addNewNotes() {
  if (notePadView && notePadView->noteTextView) {
    notePadView->noteTextView->text.clear();
    notePadView->noteTextView->becomeFirstResponder();
  }
  // Zero marks a note not yet stored and drops the link to the one shown before, which a save
  // could otherwise overwrite.
  noteDetails.noteId = 0;
  // A new note has no stored text to compare with: one equal to the note
  // shown before is a note of its own and is stored.
  noteDetails.prevtext.clear();
  noteDetails.createdAt = platform::Date::now();
  showHeader(noteDetails.createdAt);
}

void NotepadController::showNoteAt(int index) {
  auto notes = storedNotes();
  // The list may have shrunk since the position was set, so one outside it is ignored and the
  // paper stays as it is.
  if (index < 0 || index >= static_cast<int>(notes.size())) return;
  setTextViewContents(notes[static_cast<std::size_t>(index)]);
}

void NotepadController::next() {
  ++currentNoteIndex;
  if (currentNoteIndex < static_cast<int>(storedNotes().size())) showNoteAt(currentNoteIndex);
  activeActions();
}

void NotepadController::prev() {
  --currentNoteIndex;
  if (currentNoteIndex >= 0) showNoteAt(currentNoteIndex);
  activeActions();
}

void NotepadController::trash() {
  // The sheet is kept in a member so that the answer can be matched to it.
  trashSheet_ = std::make_shared<platform::ActionSheet>("", sharedAs<platform::ActionSheetDelegate>(), "Cancel", "",
                                                        std::vector<std::string>{"Delete Notes"});
  trashSheet_->showInView(view());
}

void NotepadController::clickedButtonAtIndex(platform::ActionSheet& sheet, int buttonIndex) {
  if (&sheet != trashSheet_.get()) return;
  // The member may be the sheet's last owner, so sheet is not to be used after this.
  trashSheet_.reset();
  // Index 0 is "Delete Notes", the only entry in the list of other buttons; any other answer keeps
  // the note.
  if (buttonIndex != 0) return;
  if (auto error = NotesDataManager::sharedInstance().deleteSelectedNote(noteDetails.noteId, context())) {
    alert(localizedString("Error"), localizedString("The note could not be deleted."), localizedString("Dismiss"));
    return;
  }
  auto notes = storedNotes();
  if (notes.empty()) {
    // With no notes left there is nothing to show, so the editor closes.
    if (auto navigation = navigationController()) navigation->popViewController(true);
    return;
  }
  int last = static_cast<int>(notes.size()) - 1;
  // The position stays, so the following note moves into the gap. Deleting the last of three
  // leaves two notes, and position 2 becomes 1.
  if (currentNoteIndex > last) currentNoteIndex = last;
  if (currentNoteIndex < 0) currentNoteIndex = 0;
  setTextViewContents(notes[static_cast<std::size_t>(currentNoteIndex)]);
  activeActions();
}

void NotepadController::email() {
  // Checked before a composer is made, so the user gets a message and not a composer that cannot
  // send.
  if (!platform::MailComposeViewController::canSendMail()) {
    alert(localizedString("Error"), localizedString("Mail is not setup"), localizedString("Dismiss"));
    return;
  }
  mailViewController = std::make_shared<platform::MailComposeViewController>();
  mailViewController->setMailComposeDelegate(weakAs<platform::MailComposeViewControllerDelegate>());
  mailViewController->setSubject(localizedString("My Note!"));
  // Takes the text from the paper, so edits not yet saved are mailed too.
  mailViewController->setMessageBody(notePadView && notePadView->noteTextView ? notePadView->noteTextView->text : "",
                                     false);
  presentModalViewController(mailViewController);
}

void NotepadController::mailComposeController(platform::MailComposeViewController&,
                                              platform::MailComposeResult result, const std::optional<platform::Error>&) {
  // The composer leaves the screen before its pointer is dropped and before an alert comes up.
  // Results other than sent or failed close it without a message.
  dismissModalViewController();
  mailViewController.reset();
  if (result == platform::MailComposeResult::Sent)
    alert(localizedString("Message"), localizedString("Email has been sent!"), localizedString("OK"));
  else if (result == platform::MailComposeResult::Failed)
    alert(localizedString("Message"), localizedString("Email has not been sent!"), localizedString("OK"));
}

void NotepadController::cancel() { refreshList(); }

void NotepadController::alert(const std::string& title, const std::string& message, const std::string& button) {
  // No delegate is given, so the answer to the alert is not reported back here.
  auto box = std::make_shared<platform::AlertView>(title, message, nullptr, button);
  box->show();
}

}  // namespace zv

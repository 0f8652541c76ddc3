// The notepad's editor: one note on lined paper with how long ago and when
// it was written; saves it, starts a new one, steps to the newer or older
// note, deletes it after a confirmation, or mails it. Opened by the note
// list, which it asks to refresh.
#pragma once
#include <memory>
#include <optional>

#include "features/tools/NotepadView.h"
#include "features/tools/NotesDataManager.h"
#include "framework/screens/ParentViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"

namespace zv {

// The list the editor was opened from.
class NotepadListDelegate {
 public:
  virtual ~NotepadListDelegate() = default;
  virtual void refreshView() = 0;
};

class NotepadController : public ParentViewController,
                          public NotepadDelegates,
                          public platform::ActionSheetDelegate,
                          public platform::MailComposeViewControllerDelegate {
 public:
  ZV_CLASS_NAME(NotepadController, ParentViewController)
  static constexpr const char* kPhoneInterfaceFile = "NotepadController";
  static constexpr const char* kPadInterfaceFile = "NotepadController-iPad";
  static constexpr double kCurlSeconds = 1.0;

  NotepadController();
  ~NotepadController() override;
  static void registerInterfaceFiles();

  std::shared_ptr<NotepadView> notePadView;
  std::shared_ptr<platform::Button> nextBtn, prevBtn, trashBtn, emailBtn, cancelBtn;
  std::weak_ptr<NotepadListDelegate> delegate;
  NoteRecord noteDetails;
  int currentNoteIndex = 0;
  bool noteStateAdd = true;
  std::shared_ptr<platform::MailComposeViewController> mailViewController;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void childViewWillDisappear(bool animated) override;

  void setTextViewContents(const std::shared_ptr<platform::ManagedObject>& note);
  void startDidEditing() override;
  void didEndEditing() override {}
  // The header button for the state: add while a stored note shows, Done while editing.
  void rightBarButton();
  void activeActions();

  void save();
  void addNote();
  void addNewNotes();
  void next();
  void prev();
  void trash();
  void email();
  void cancel();

  void clickedButtonAtIndex(platform::ActionSheet& sheet, int buttonIndex) override;
  void mailComposeController(platform::MailComposeViewController& controller, platform::MailComposeResult result,
                             const std::optional<platform::Error>& error) override;

 private:
  std::shared_ptr<platform::RecordStore> context() const;
  NoteList storedNotes() const;
  void showHeader(platform::Date date);
  void showNoteAt(int index);
  void endEditing();
  void refreshList();
  void alert(const std::string& title, const std::string& message, const std::string& button);
  std::shared_ptr<platform::ActionSheet> trashSheet_;
  platform::TaskId newNoteTask_ = 0;
};

}  // namespace zv

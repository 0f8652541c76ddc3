// The notepad tab: the notes kept on the device, newest first, each with
// its first words and how long ago it was written. A row, or the add
// button, opens the editor.
#pragma once
#include <memory>

#include "features/tools/NotepadController.h"
#include "features/tools/NotesDataManager.h"
#include "framework/screens/ParentViewController.h"
#include "platform/ui/TableView.h"

namespace zv {

class NotepadListController : public ParentViewController,
                              public NotepadListDelegate,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(NotepadListController, ParentViewController)
  static constexpr const char* kPhoneInterfaceFile = "NotepadListController";
  static constexpr const char* kPadInterfaceFile = "NotepadListController-iPad";

  NotepadListController() = default;
  static void registerClass();
  static void registerInterfaceFiles();

  std::shared_ptr<platform::TableView> notepadList;
  int tab_id = 0;
  NoteList result;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void refreshView() override;
  void showAddButtonAndRefresh();
  void addNote();

  int numberOfRowsInSection(platform::TableView&, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  bool canEditRowAtIndexPath(platform::TableView&, platform::IndexPath) override { return false; }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  // A new editor, its view loaded, answering to this list.
  std::shared_ptr<NotepadController> makeEditor();
  // In the grid container, or pushed here.
  void openEditor(const std::shared_ptr<NotepadController>& editor);
};

}  // namespace zv

/*
 * Fetches the stored notes into result and shows them as table rows, opening the editor on a
 * tapped row or on a blank note. refreshView is the one place that replaces result: it runs each
 * time the screen appears and whenever the editor calls it through NotepadListDelegate. The row
 * methods read only result, so a row number, an index into result and the editor's
 * currentNoteIndex all mean the same place in the newest-first order.
 */
#include "features/tools/NotepadListController.h"

#include "features/tools/NoteCell.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/services/system/Device.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

using platform::Rect;

namespace {

// Hands the table to the owner through notepadList, so viewDidLoad finds it there to wire up. An
// owner of another class gets a bare white view and no table, which is why the other methods test
// notepadList before using it.
std::shared_ptr<platform::View> buildNoteList(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  auto* list = dynamic_cast<NotepadListController*>(&owner);
  if (!list) return view;
  auto table = std::make_shared<platform::TableView>(Rect(0, 0, frame.width(), frame.height()),
                                                     platform::TableViewStyle::Plain);
  table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  table->rowHeight = NoteCell::kHeight;
  view->addSubview(table);
  list->notepadList = table;
  return view;
}

}  // namespace

void NotepadListController::registerClass() {
  TabScreenRegistry::add<NotepadListController>([](NotepadListController& screen, const TabScreenRegistry::Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
  });
}

void NotepadListController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildNoteList(o, Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildNoteList(o, Rect(0, 0, 768, 911)); });
  registry.add(NoteCell::kInterfaceFile, NoteCell::loadInterfaceFile);
}

void NotepadListController::viewDidLoad() {
  ParentViewController::viewDidLoad();
  if (notepadList) {
    notepadList->setDataSource(sharedAs<platform::TableViewDataSource>());
    notepadList->setDelegate(sharedAs<platform::TableViewDelegate>());
  }
  // Systems before 5.0 may show the list without telling it first.
  if (platform::Device::systemVersionNumber() < 5) showAddButtonAndRefresh();
}

void NotepadListController::viewWillAppear(bool animated) {
  ParentViewController::viewWillAppear(animated);
  showAddButtonAndRefresh();
}

void NotepadListController::showAddButtonAndRefresh() {
  // The button keeps this action, so it holds the screen weakly; a strong pointer would keep the
  // list alive for as long as the button exists.
  std::weak_ptr<NotepadListController> weak = sharedAs<NotepadListController>();
  auto add = [weak] {
    if (auto self = weak.lock()) self->addNote();
  };
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp())
    navigationItem()->rightBarButtonItem =
        std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Add, add);
  else
    shell->addNavigationBarButtonLeftWithType(kHeaderAddType, "", add);
  refreshView();
}

// result must be replaced before reloadData, because the table asks the row methods for counts and
// notes out of result. The notice comes last and only once the view is loaded, since calling
// view() earlier would itself load it.
void NotepadListController::refreshView() {
  auto shell = appDelegate();
  auto* database = shell ? shell->database() : nullptr;
  result = NotesDataManager::sharedInstance().getObjectsFromContext(
      "Note", "createdAt", false, database ? database->managedObjectContext() : nullptr);
  if (notepadList) notepadList->reloadData();
  // An empty list is no fault: it says there is nothing yet.
  if (!isViewLoaded()) return;
  if (result.empty())
    EmptyListNotice::show(*view(), "There are no notes yet.", notepadList ? notepadList->frame().y() : 0);
  else
    EmptyListNotice::hide(*view());
}

int NotepadListController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(result.size());
}

std::shared_ptr<platform::TableViewCell> NotepadListController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                      platform::IndexPath indexPath) {
  // A reused cell is preferred, then one built from the registered interface file. If neither is a
  // NoteCell, an empty plain cell is returned, so the table still gets a cell for the row.
  auto cell = std::dynamic_pointer_cast<NoteCell>(table.dequeueReusableCell(NoteCell::kReuseIdentifier));
  if (!cell)
    cell = std::dynamic_pointer_cast<NoteCell>(platform::LayoutRegistry::shared().load(NoteCell::kInterfaceFile, *this));
  if (!cell) return std::make_shared<platform::TableViewCell>();
  auto row = static_cast<std::size_t>(indexPath.row);
  if (row < result.size()) {
    const auto& note = result[row];
    cell->title->text = note->stringValue("text");
    cell->createdDay->text = NotesDataManager::sharedInstance().changedDelta(note->dateValue("createdAt"));
  }
  return cell;
}

// layoutName is set before view(), which loads the interface under that name. Loading at once also
// means the paper exists when didSelectRowAtIndexPath puts a note on it.
std::shared_ptr<NotepadController> NotepadListController::makeEditor() {
  auto editor = std::make_shared<NotepadController>();
  editor->layoutName =
      platform::Device::isPad() ? NotepadController::kPadInterfaceFile : NotepadController::kPhoneInterfaceFile;
  editor->view();
  editor->delegate = weakAs<NotepadListDelegate>();
  return editor;
}

void NotepadListController::openEditor(const std::shared_ptr<NotepadController>& editor) {
  listings::openScreen(*this, editor);
}

void NotepadListController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) {
  // Deselecting comes before the range check, so the highlight goes away even if the row no longer
  // has a note behind it.
  table.deselectRowAtIndexPath(indexPath, true);
  auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= result.size()) return;
  // The note is handed in before the editor shows, since showing it starts
  // the editing (a push here ends at once).
  auto editor = makeEditor();
  editor->currentNoteIndex = indexPath.row;
  editor->setTextViewContents(result[row]);
  openEditor(editor);
}

// No note is handed in, so the editor keeps its defaults: noteStateAdd is true and the index is 0.
void NotepadListController::addNote() { openEditor(makeEditor()); }

}  // namespace zv

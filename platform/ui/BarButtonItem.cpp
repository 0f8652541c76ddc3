/*
 * Builds bar items from a title, an image, a system item or a view, and answers what a bar asks of
 * them: the text to show, whether the item is mere space, and what a press does. The constructors
 * only fill fields; the text is worked out at each call, so later changes to title or systemItem
 * show up.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/SystemText.h"

namespace platform {

BarButtonItem::BarButtonItem(std::string t, BarButtonItemStyle s, std::function<void()> a)
    : title(std::move(t)), style(s), action(std::move(a)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<Image> i, BarButtonItemStyle s, std::function<void()> a)
    : image(std::move(i)), style(s), action(std::move(a)) {}

// Only Done gets the Done style; the rest are bordered, spaces included. title stays empty, so
// displayTitle() falls back to the system name.
BarButtonItem::BarButtonItem(BarButtonSystemItem item, std::function<void()> a)
    : style(item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered),
      systemItem(item),
      action(std::move(a)) {}

// Style stays Plain and there is no action, so press() does nothing unless one is set later.
BarButtonItem::BarButtonItem(std::shared_ptr<View> view) : customView(std::move(view)) {}

std::string BarButtonItem::displayTitle() const {
  // A title set on a system item wins over its name. Returning here without a system item also
  // guards the dereference below.
  if (!title.empty() || !systemItem) return title;
  switch (*systemItem) {
    case BarButtonSystemItem::Done: return systemText("Done");
    case BarButtonSystemItem::Cancel: return systemText("Cancel");
    case BarButtonSystemItem::Edit: return systemText("Edit");
    case BarButtonSystemItem::Save: return systemText("Save");
    case BarButtonSystemItem::Add: return systemText("Add");
    case BarButtonSystemItem::FlexibleSpace: return "";
    case BarButtonSystemItem::FixedSpace: return "";
    case BarButtonSystemItem::Compose: return systemText("Compose");
    case BarButtonSystemItem::Reply: return systemText("Reply");
    case BarButtonSystemItem::Action: return systemText("Action");
    case BarButtonSystemItem::Organize: return systemText("Organize");
    case BarButtonSystemItem::Bookmarks: return systemText("Bookmarks");
    case BarButtonSystemItem::Search: return systemText("Search");
    case BarButtonSystemItem::Refresh: return systemText("Refresh");
    case BarButtonSystemItem::Stop: return systemText("Stop");
    case BarButtonSystemItem::Camera: return systemText("Camera");
    case BarButtonSystemItem::Trash: return systemText("Trash");
    case BarButtonSystemItem::Play: return systemText("Play");
    case BarButtonSystemItem::Pause: return systemText("Pause");
    case BarButtonSystemItem::Rewind: return systemText("Rewind");
    case BarButtonSystemItem::FastForward: return systemText("Fast Forward");
    case BarButtonSystemItem::Undo: return systemText("Undo");
    case BarButtonSystemItem::Redo: return systemText("Redo");
    case BarButtonSystemItem::PageCurl: return systemText("Page Curl");
  }
  // Reached only if the value matches no enumerator above.
  return "";
}

bool BarButtonItem::isSpace() const {
  // An empty optional equals no enumerator, so ordinary items give false without a separate check.
  return systemItem == BarButtonSystemItem::FlexibleSpace || systemItem == BarButtonSystemItem::FixedSpace;
}

void BarButtonItem::press() const {
  // Calling an empty std::function would throw, so an item without an action ignores the press.
  if (enabled && action) action();
}

}  // namespace platform

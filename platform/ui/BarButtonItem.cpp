#include "platform/ui/BarButtonItem.h"

namespace platform {

BarButtonItem::BarButtonItem(std::string t, BarButtonItemStyle s, std::function<void()> a)
    : title(std::move(t)), style(s), action(std::move(a)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<Image> i, BarButtonItemStyle s, std::function<void()> a)
    : image(std::move(i)), style(s), action(std::move(a)) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem item, std::function<void()> a)
    : style(item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered),
      systemItem(item),
      action(std::move(a)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> view) : customView(std::move(view)) {}

std::string BarButtonItem::displayTitle() const {
  if (!title.empty() || !systemItem) return title;
  switch (*systemItem) {
    case BarButtonSystemItem::Done: return "Done";
    case BarButtonSystemItem::Cancel: return "Cancel";
    case BarButtonSystemItem::Edit: return "Edit";
    case BarButtonSystemItem::Save: return "Save";
    case BarButtonSystemItem::Add: return "Add";
    case BarButtonSystemItem::FlexibleSpace: return "";
    case BarButtonSystemItem::FixedSpace: return "";
    case BarButtonSystemItem::Compose: return "Compose";
    case BarButtonSystemItem::Reply: return "Reply";
    case BarButtonSystemItem::Action: return "Action";
    case BarButtonSystemItem::Organize: return "Organize";
    case BarButtonSystemItem::Bookmarks: return "Bookmarks";
    case BarButtonSystemItem::Search: return "Search";
    case BarButtonSystemItem::Refresh: return "Refresh";
    case BarButtonSystemItem::Stop: return "Stop";
    case BarButtonSystemItem::Camera: return "Camera";
    case BarButtonSystemItem::Trash: return "Trash";
    case BarButtonSystemItem::Play: return "Play";
    case BarButtonSystemItem::Pause: return "Pause";
    case BarButtonSystemItem::Rewind: return "Rewind";
    case BarButtonSystemItem::FastForward: return "Fast Forward";
    case BarButtonSystemItem::Undo: return "Undo";
    case BarButtonSystemItem::Redo: return "Redo";
    case BarButtonSystemItem::PageCurl: return "Page Curl";
  }
  return "";
}

bool BarButtonItem::isSpace() const {
  return systemItem == BarButtonSystemItem::FlexibleSpace || systemItem == BarButtonSystemItem::FixedSpace;
}

void BarButtonItem::press() const {
  if (enabled && action) action();
}

}  // namespace platform

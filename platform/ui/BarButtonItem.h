// A button on a navigation bar or toolbar: a title, an image, a system item
// or a custom view, with one action. Bars make a view for each item; the
// item itself is a plain retained object.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Image;
class View;

enum class BarButtonSystemItem {
  Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize,
  Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo, PageCurl,
};
enum class BarButtonItemStyle { Plain, Bordered, Done };

class BarButtonItem {
 public:
  BarButtonItem() = default;
  BarButtonItem(std::string title, BarButtonItemStyle style, std::function<void()> action);
  BarButtonItem(std::shared_ptr<Image> image, BarButtonItemStyle style, std::function<void()> action);
  BarButtonItem(BarButtonSystemItem item, std::function<void()> action);
  explicit BarButtonItem(std::shared_ptr<View> customView);

  // The title, or for a system item without one its name in the device's
  // interface language ("Done", "Add"; "OK", "Ajouter" in French).
  std::string displayTitle() const;
  bool isSpace() const;
  // Runs the action when enabled.
  void press() const;

  std::string title;
  std::shared_ptr<Image> image;
  BarButtonItemStyle style = BarButtonItemStyle::Plain;
  std::optional<BarButtonSystemItem> systemItem;
  std::shared_ptr<View> customView;
  double width = 0;  // fixed spaces and fixed-width items
  bool enabled = true;
  int tag = 0;
  // Names an image-only button for the driver and the dump.
  std::string accessibilityLabel;
  std::function<void()> action;
};

}  // namespace platform

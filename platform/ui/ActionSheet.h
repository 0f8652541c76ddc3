// A modal sheet of choices rising from the bottom: the destructive button
// first, then the others in order, the cancel button last. Once shown it
// sits in front of the window's content (behind alerts) and keeps itself
// alive until a button dismisses it; the delegate is weak.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ModalButtonView.h"

namespace platform {

class BarButtonItem;

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public ModalButtonView<ActionSheet, ActionSheetDelegate> {
 public:
  ZV_CLASS_NAME(ActionSheet, View)
  ActionSheet(std::string title, const std::shared_ptr<ActionSheetDelegate>& delegate,
              const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
              const std::vector<std::string>& otherButtonTitles = {});


  // Added buttons go after the others; a cancel button stays last.
  int addButtonWithTitle(const std::string& title);
  int cancelButtonIndex = -1;
  int destructiveButtonIndex = -1;
  int firstOtherButtonIndex() const;

  // Every form shows the sheet in the key window (the view's window when it has one).
  void showInView(const std::shared_ptr<View>& view);
  void showFromToolbar(const std::shared_ptr<View>& toolbar) { showInView(toolbar); }
  void showFromTabBar(const std::shared_ptr<View>& tabBar) { showInView(tabBar); }
  void showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated);
  void showFromRect(Rect rect, const std::shared_ptr<View>& view, bool animated);
  static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

  void layoutSubviews() override;
  int overlayLevel() const override { return 2; }

  std::string title;
  ActionSheetStyle actionSheetStyle = ActionSheetStyle::Automatic;

 private:
  std::shared_ptr<View> panel_;
  std::shared_ptr<Label> titleLabel_;
};

}  // namespace platform

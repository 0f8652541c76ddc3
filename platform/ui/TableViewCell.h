// One row of a table: a content view holding the text labels and image view
// of its style, an accessory, and background views. The table owns visible
// cells and keeps the rest for reuse by reuse identifier.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewCell : public View {
 public:
  ZV_CLASS_NAME(TableViewCell, View)
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = "");

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
  // Null in the default style.
  const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  void setBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  // Replaces the accessory type's own drawing when set.
  void setAccessoryView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }

  bool isSelected() const { return selected_; }
  void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted, bool animated = false);

  // Called before the table hands the cell out again from its reuse pool.
  virtual void prepareForReuse() {}

  void layoutSubviews() override;
  std::string dumpDetails() const override;

  TableViewCellAccessoryType accessoryType = TableViewCellAccessoryType::None;
  TableViewCellAccessoryType editingAccessoryType = TableViewCellAccessoryType::None;
  TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Blue;
  int indentationLevel = 0;
  double indentationWidth = 10;

 private:
  double accessoryWidth() const;
  void accessoryTapped();

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  std::shared_ptr<View> accessoryView_;
  std::shared_ptr<Button> disclosureButton_;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace platform

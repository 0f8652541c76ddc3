// One row of the tweet composer's recipient or hashtag list: the item's text.
#pragma once
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class TwitterSelectionListCellView : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(TwitterSelectionListCellView, TableViewCell)
  static constexpr const char* kInterfaceFile = "TwitterSelectionListCellView";
  static constexpr double kRowHeight = 74;

  explicit TwitterSelectionListCellView(const std::string& reuseIdentifier);
  void layoutSubviews() override;

  std::shared_ptr<platform::Label> lblDetail;
};

}  // namespace zv

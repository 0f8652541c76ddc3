// A row of the RSS tab: the article's picture, title, summary and date.
// Built by the interface file "RSSTableCell".
#pragma once
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class RSSTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(RSSTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "RSSTableCell";

  RSSTableCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::ImageView> cellImageView;
  std::shared_ptr<platform::Label> lblTitle;
  std::shared_ptr<platform::Label> lblDesc;
  std::shared_ptr<platform::Label> lblDate;
};

}  // namespace zv

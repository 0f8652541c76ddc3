// A row of the album lists: the album's cover, its title, its description
// and "Total Images: N". The Picasa list loads the same row from its own
// interface file.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class FlickrTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(FlickrTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "FlickrTableCell";
  static constexpr const char* kReuseIdentifier = "Cell";
  static constexpr double kRowHeight = 100;

  FlickrTableCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::ImageView> cellImageView;
  std::shared_ptr<platform::Label> lblTitle, lblDesc, lblDate;

 protected:
  template <typename Cell>
  static std::shared_ptr<platform::View> buildCell();
};

class PicasaTableCell : public FlickrTableCell {
 public:
  ZV_CLASS_NAME(PicasaTableCell, FlickrTableCell)
  static constexpr const char* kInterfaceFile = "PicasaTableCell";
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
};

}  // namespace zv

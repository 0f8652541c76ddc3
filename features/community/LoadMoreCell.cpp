/*
 * Sets up a row with no selection highlight and no accessory; the button is not created here.
 */
#include "features/community/LoadMoreCell.h"

namespace zv {

LoadMoreCell::LoadMoreCell(std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  selectionStyle = platform::TableViewCellSelectionStyle::None;
  accessoryType = platform::TableViewCellAccessoryType::None;
}

}  // namespace zv

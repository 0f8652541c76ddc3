/*
 * Builds a row from one bold label with a clear background, so the row colour the list sets behind
 * it shows through, and refits that label on each layout pass.
 */
#include "features/tweet/TwitterSelectionListCellView.h"

#include "platform/ui/Font.h"

namespace zv {

TwitterSelectionListCellView::TwitterSelectionListCellView(const std::string& reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, reuseIdentifier) {
  lblDetail = std::make_shared<platform::Label>(platform::Rect(20, 0, 240, kRowHeight));
  lblDetail->font = platform::Font::boldSystemFont(18);
  lblDetail->backgroundColor = platform::Color::clear();
  contentView()->addSubview(lblDetail);
}

void TwitterSelectionListCellView::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  // The label leaves room on the right for the checkmark.
  auto bounds = contentView()->bounds();
  // A 320-wide row gives a 260-wide label ending at 280; max() stops a very narrow row from
  // producing a negative width.
  lblDetail->setFrame(platform::Rect(20, 0, std::max(0.0, bounds.width() - 60), bounds.height()));
}

}  // namespace zv

/*
 * Builds one configured label and returns it already added to the content view.
 */
#include "framework/screens/RowLabel.h"

namespace zv {

std::shared_ptr<platform::Label> addRowLabel(platform::View& content, platform::Rect frame, platform::Font font,
                                             int lines) {
  auto made = std::make_shared<platform::Label>(frame);
  made->font = font;
  made->numberOfLines = lines;
  made->backgroundColor = platform::Color::clear();
  // Only the width follows the row; the height stays as given in frame.
  made->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content.addSubview(made);
  return made;
}

}  // namespace zv

/*
 * Draws a sign-in dialog with a title, a cancel button, a spinner and the page reduced to plain
 * text. The owner calls showLoading while a page is fetched and showPage when it arrives;
 * cancelling is passed to the callback given at construction.
 */
#include "framework/SignInDialogView.h"

namespace zv {
namespace {
constexpr double kBarHeight = 44;
}

SignInDialogView::SignInDialogView(platform::Rect frame, const std::string& serviceName, std::function<void()> onCancel)
    : View(frame) {
  backgroundColor = platform::Color::whiteColor();
  autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;

  titleLabel = std::make_shared<platform::Label>();
  titleLabel->text = serviceName;
  titleLabel->font = platform::Font::boldSystemFont(20);
  titleLabel->textAlignment = platform::TextAlignment::Center;
  addSubview(titleLabel);

  cancelButton = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect);
  cancelButton->setTitle("Cancel");
  cancelButton->addTarget(platform::ControlEvent::TouchUpInside, std::move(onCancel));
  addSubview(cancelButton);

  pageLabel = std::make_shared<platform::Label>();
  pageLabel->numberOfLines = 0;
  pageLabel->font = platform::Font::systemFont(15);
  addSubview(pageLabel);

  spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  addSubview(spinner);
  // Gives the new subviews their first frames; it must come last because it uses all four.
  layoutSubviews();
}

void SignInDialogView::showLoading() {
  pageLabel->text.clear();
  spinner->startAnimating();
}

void SignInDialogView::showPage(const std::string& html) {
  spinner->stopAnimating();
  pageLabel->text = textOfPage(html);
}

void SignInDialogView::layoutSubviews() {
  double width = bounds().width();
  // Leaves 80 points free on both sides, which clears the button ending at 74 and keeps the title
  // centred. The lower limit of 0 prevents negative sizes in a narrow frame.
  titleLabel->setFrame({80, 0, std::max(0.0, width - 160), kBarHeight});
  cancelButton->setFrame({6, 7, 68, 30});
  pageLabel->setFrame(
      {10, kBarHeight + 10, std::max(0.0, width - 20), std::max(0.0, bounds().height() - kBarHeight - 20)});
  spinner->setFrame({width / 2 - 10, kBarHeight + 40, 20, 20});
}

// Tags and line breaks become spaces, then runs of spaces shrink to one and the ends are trimmed:
// "<b>Hi</b>", a line break and " there" give "Hi there". Entities stay as written.
std::string SignInDialogView::textOfPage(const std::string& html) {
  std::string text;
  bool inTag = false;
  for (char c : html) {
    if (c == '<') {
      inTag = true;
    } else if (c == '>') {
      inTag = false;
      text.push_back(' ');
    } else if (!inTag) {
      text.push_back(c == '\n' || c == '\r' || c == '\t' ? ' ' : c);
    }
  }
  std::string squeezed;
  for (char c : text) {
    if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
    squeezed.push_back(c);
  }
  while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
  return squeezed;
}

}  // namespace zv

/*
 * Builds the four subviews once in the constructor and places them through layoutSubviews, which
 * works out each frame from the current bounds. showLoading starts the spinner; showPage stops it
 * before handing the page to the web view.
 */
#include "framework/social/SignInDialogView.h"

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

  webView = std::make_shared<platform::WebView>();
  webView->scalesPageToFit = true;
  addSubview(webView);

  spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  addSubview(spinner);
  layoutSubviews();
}

void SignInDialogView::showLoading() { spinner->startAnimating(); }

void SignInDialogView::showPage(const std::string& html, const std::string& url) {
  spinner->stopAnimating();
  webView->loadHTMLString(html, url);
}

void SignInDialogView::layoutSubviews() {
  double width = bounds().width();
  // Leaves 80 points free on both sides, so the title stays centred and clear of the button, which
  // ends at 6 + 68 = 74. A 320-point view gives a 160-point title; widths under 160 give zero, not
  // a negative size.
  titleLabel->setFrame({80, 0, std::max(0.0, width - 160), kBarHeight});
  cancelButton->setFrame({6, 7, 68, 30});
  webView->setFrame({0, kBarHeight, width, std::max(0.0, bounds().height() - kBarHeight)});
  spinner->setFrame({width / 2 - 10, kBarHeight + 40, 20, 20});
}

}  // namespace zv

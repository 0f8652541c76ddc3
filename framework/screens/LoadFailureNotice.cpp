#include "framework/screens/LoadFailureNotice.h"

#include <vector>

#include "framework/content/StringsBundle.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace zv {

std::shared_ptr<platform::Button> LoadFailureNotice::make(double width, std::function<void()> retry) {
  auto notice = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  notice->setFrame(platform::Rect(0, 0, width, kHeight));
  notice->tag = kTag;
  notice->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  notice->backgroundColor = platform::Color::whiteColor();
  notice->setTitleColor(platform::Color::black());
  notice->titleLabel()->numberOfLines = 2;
  notice->titleLabel()->textAlignment = platform::TextAlignment::Center;
  notice->titleLabel()->font = platform::Font::systemFont(15);
  notice->setTitle(withRetry(localizedString(kMessage)));
  notice->addTarget(platform::ControlEvent::TouchUpInside, std::move(retry));
  return notice;
}

std::string LoadFailureNotice::withRetry(const std::string& message) {
  return fillPlaceholders(localizedString(kRetryFormat), {message});
}

void LoadFailureNotice::show(platform::View& host, std::function<void()> retry, double top) {
  hide(host);
  auto notice = make(host.bounds().width(), std::move(retry));
  notice->setFrame(notice->frame().offsetBy(0, top));
  host.addSubview(notice);
}

void LoadFailureNotice::hide(platform::View& host) {
  for (const auto& child : std::vector<std::shared_ptr<platform::View>>(host.subviews()))
    if (child->tag == kTag) child->removeFromSuperview();
}

void EmptyListNotice::show(platform::View& host, const std::string& text, double top) {
  hide(host);
  auto line = std::make_shared<platform::Label>(platform::Rect(0, top, host.bounds().width(), kHeight));
  line->tag = kTag;
  line->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  line->backgroundColor = platform::Color::clear();
  line->textColor = platform::Color::gray();
  line->textAlignment = platform::TextAlignment::Center;
  line->font = platform::Font::systemFont(15);
  line->text = localizedString(text);
  line->userInteractionEnabled = false;
  host.addSubview(line);
}

void EmptyListNotice::hide(platform::View& host) {
  for (const auto& child : std::vector<std::shared_ptr<platform::View>>(host.subviews()))
    if (child->tag == kTag) child->removeFromSuperview();
}

}  // namespace zv

/*
 * Builds the dimming view in code and turns a tap on it into a searchCancelled call on the
 * delegate, which does the actual closing.
 */
#include "features/news/SearchCancelViewController.h"

#include "platform/ui/GestureRecognizer.h"

namespace zv {

SearchCancelViewController::SearchCancelViewController() : ViewController(kInterfaceFile) {}

std::shared_ptr<platform::View> SearchCancelViewController::loadInterfaceFile(platform::Responder&) {
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 416));
  view->backgroundColor = platform::Color::black().withAlpha(0.6);
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  return view;
}

void SearchCancelViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // The view holds the recognizer and its closure, so a strong capture here would make controller
  // and view keep each other alive.
  std::weak_ptr<SearchCancelViewController> weak = sharedAs<SearchCancelViewController>();
  view()->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->selfTapped();
  }));
}

void SearchCancelViewController::selfTapped() {
  // With the delegate gone, a tap does nothing.
  if (auto d = delegate.lock()) d->searchCancelled();
}

}  // namespace zv

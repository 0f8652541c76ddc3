// The view a picture is being loaded for, marked loading while it is on its
// way (platform::View::markLoading): the view itself, or the root view of
// the screen that asked (a loader kept off screen hands its picture to the
// screen's own views). Main thread.
#pragma once
#include <memory>
#include <type_traits>

#include "platform/foundation/ClassCheck.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace zv {

template <class T>
platform::View::LoadingMark markLoadingOf(const T* asker) {
  if constexpr (std::is_polymorphic_v<T>) {
    auto& any = *const_cast<T*>(asker);
    // Asked by the asker's class: a failed cast walks its whole class tree.
    if (auto* view = platform::instanceAs<platform::View>(any)) return view->markLoading();
    if (auto* screen = platform::instanceAs<platform::ViewController>(any))
      return screen->isViewLoaded() ? screen->view()->markLoading() : nullptr;
  }
  return nullptr;  // neither a view nor a screen
}

}  // namespace zv

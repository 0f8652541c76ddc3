// What the list screens of the tabs do alike (the feed background itself is
// the list base's): translucent rows, opening a screen from a list (offered to the grid
// container first) and opening a row by itself half a second after it
// first shows.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/AMMasterViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

namespace zv::listings {

inline constexpr double kAutoOpenDelay = 0.5;

// Stops listening and lets the loader go.
void dropLoader(std::shared_ptr<AsyncImageView>& loader);

// A new background view of the cell's frame in colour at alpha; with
// clearContent the content view (and the cell) show what lies behind.
void tintRow(platform::TableViewCell& cell, platform::Color colour, double alpha, bool clearContent);
// The row colour a list gives the row: the odd colour on even indexes.
inline platform::Color rowColour(const AMMasterViewController& list, platform::IndexPath indexPath, bool text) {
  bool odd = indexPath.row % 2 == 0;
  if (text) return odd ? list.oddRowTextColour : list.evenRowTextColour;
  return odd ? list.oddRowColour : list.evenRowColour;
}

// The row masterData holds at (section, row); nullptr when there is none.
const platform::Value* rowAt(const AMMasterViewController& list, platform::IndexPath indexPath);

// The application's resource picture (file name) tinted with the object
// store's colour of that name; as it stands while no colour is stored. Read once.
std::shared_ptr<platform::Image> buttonTinted(const std::string& resource,
                                              const std::string& colourName = "ButtonBgColor");

// The one way a screen opens another (a list the row's detail): offers
// screen to the grid container with from's frame (an empty one while from's
// view is not loaded); pushes it on from's navigation controller, animated,
// when the container leaves it; animated unless told otherwise.
void openScreen(platform::ViewController& from, const std::shared_ptr<platform::ViewController>& screen,
                bool animated = true);

// Runs (screen.*open)(indexPath) on the main loop half a second from now,
// unless the screen has gone by then.
template <class T>
void openLater(T& screen, platform::IndexPath indexPath, void (T::*open)(platform::IndexPath)) {
  std::weak_ptr<T> weak = screen.template sharedAs<T>();
  platform::RunLoop::main().postAfter(platform::Duration(kAutoOpenDelay), [weak, indexPath, open] {
    if (auto self = weak.lock()) ((*self).*open)(indexPath);
  });
}

}  // namespace zv::listings

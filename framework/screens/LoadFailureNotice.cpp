#include "framework/screens/LoadFailureNotice.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/content/StringsBundle.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace zv {

namespace {

// Autoresizing shares a change among a frame's parts in proportion, so a
// frame carried through two resizes may differ from one carried through
// their sum in the last bits.
constexpr double kSamePlace = 1e-6;

// The notice keeps what made room for it, to put it back as it goes.
class Notice : public platform::Button {
 public:
  Notice() : Button(platform::ButtonType::Custom) {}

  struct Moved {
    std::weak_ptr<platform::View> view;
    platform::Rect after;
    double dy, dh;
  };
  std::vector<Moved> moved;
  // The host's size when the notice came: a screen's view may still take its
  // final size after a load failed (a quick failure beats the tab's layout),
  // and what moved follows that change.
  platform::Size hostSize;
  std::weak_ptr<platform::ScrollView> grown;
  double growth = 0;
  // Over a table's rows: the table, and the header the notice was put under.
  std::weak_ptr<platform::TableView> table;
  std::shared_ptr<platform::View> header;

  // Where the host's resizing since the notice came has carried a view
  // that was at frame then: the host's own autoresizing, on a stand-in.
  platform::Rect carried(platform::Rect frame, unsigned mask, platform::Size hostNow) const {
    if (hostNow == hostSize) return frame;
    auto was = std::make_shared<platform::View>(platform::Rect(0, 0, hostSize.width, hostSize.height));
    auto view = std::make_shared<platform::View>(frame);
    view->autoresizingMask = mask;
    was->addSubview(view);
    was->setFrame(platform::Rect(0, 0, hostNow.width, hostNow.height));
    return view->frame();
  }

  void putBack() {
    auto host = superview();
    for (const auto& m : moved) {
      auto view = m.view.lock();
      if (!view) continue;
      // A view the screen has placed anew since is where the screen wants it;
      // one only carried along by the host's resizing still has room to give back.
      auto f = view->frame();
      const auto expected = host ? carried(m.after, view->autoresizingMask, host->bounds().size) : m.after;
      if (std::abs(f.y() - expected.y()) > kSamePlace || std::abs(f.height() - expected.height()) > kSamePlace)
        continue;
      view->setFrame(platform::Rect(f.x(), f.y() - m.dy, f.width(), f.height() + m.dh));
    }
    moved.clear();
    if (auto scroll = grown.lock()) scroll->contentSize.height = std::max(0.0, scroll->contentSize.height - growth);
    growth = 0;
    auto rows = table.lock();
    if (!rows) return;
    auto holder = host;
    if (rows->tableHeaderView().get() == this) {
      rows->setTableHeaderView(header);
    } else if (header && holder && rows->tableHeaderView() == holder) {
      header->removeFromSuperview();
      rows->setTableHeaderView(header);
    }
    header.reset();
  }
};

}  // namespace

std::shared_ptr<platform::Button> LoadFailureNotice::make(double width, std::function<void()> retry) {
  auto notice = std::make_shared<Notice>();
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
  auto notice = std::static_pointer_cast<Notice>(make(host.bounds().width(), std::move(retry)));
  notice->setFrame(notice->frame().offsetBy(0, top));
  // What lies at or below top moves together, as far as its topmost view
  // needs to clear the notice (a screen with room above its content
  // moves nothing).
  std::vector<std::shared_ptr<platform::View>> below;
  double topmost = top + kHeight;
  const auto whole = host.bounds();
  for (const auto& child : std::vector<std::shared_ptr<platform::View>>(host.subviews())) {
    const auto f = child->frame();
    if (f.y() < top) continue;
    // A picture behind the screen (from its top, across it and most of the
    // way down) is no content: it stays behind.
    if (dynamic_cast<platform::ImageView*>(child.get()) && f.x() <= whole.x() && f.y() <= whole.y() &&
        f.width() >= whole.width() && f.height() >= whole.height() / 2)
      continue;
    const unsigned mask = child->autoresizingMask;
    if (!(mask & platform::ViewAutoresizingFlexibleHeight) && (mask & platform::ViewAutoresizingFlexibleTopMargin))
      continue;
    below.push_back(child);
    if (!child->hidden) topmost = std::min(topmost, f.y());
  }
  const double dy = top + kHeight - topmost;
  double lowest = 0;
  for (const auto& child : dy > 0 ? below : std::vector<std::shared_ptr<platform::View>>()) {
    const auto f = child->frame();
    // One that reaches the foot gives up height rather than run past it.
    const bool stretches =
        (child->autoresizingMask & platform::ViewAutoresizingFlexibleHeight) != 0 || f.maxY() >= whole.maxY();
    const double dh = stretches ? std::min(dy, f.height()) : 0;
    const platform::Rect after(f.x(), f.y() + dy, f.width(), f.height() - dh);
    child->setFrame(after);
    notice->moved.push_back({child, after, dy, dh});
    if (!child->hidden) lowest = std::max(lowest, after.maxY());
  }
  host.addSubview(notice);
  notice->hostSize = host.bounds().size;
  auto* scroll = dynamic_cast<platform::ScrollView*>(&host);
  if (scroll && !dynamic_cast<platform::TableView*>(&host) && lowest > scroll->contentSize.height) {
    notice->growth = lowest - scroll->contentSize.height;
    scroll->contentSize.height = lowest;
    notice->grown = scroll->sharedAs<platform::ScrollView>();
  }
}

void LoadFailureNotice::showOverRows(platform::TableView& table, std::function<void()> retry) {
  hide(table);
  const double width = table.bounds().width();
  auto notice = std::static_pointer_cast<Notice>(make(width, std::move(retry)));
  notice->table = table.sharedAs<platform::TableView>();
  notice->header = table.tableHeaderView();
  if (!notice->header) {
    table.setTableHeaderView(notice);
    return;
  }
  // The header keeps its own frame and look; a plain view holds it with the notice under it.
  const double headerHeight = notice->header->frame().height();
  auto holder = std::make_shared<platform::View>(platform::Rect(0, 0, width, headerHeight + kHeight));
  holder->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  holder->backgroundColor = platform::Color::clear();
  // The table lets go of its header as it takes the holder.
  table.setTableHeaderView(holder);
  holder->addSubview(notice->header);
  notice->setFrame(platform::Rect(0, headerHeight, width, kHeight));
  holder->addSubview(notice);
}

void LoadFailureNotice::hide(platform::View& host) {
  while (auto shown = host.viewWithTag(kTag)) {
    if (shown.get() == &host) return;
    if (auto notice = std::dynamic_pointer_cast<Notice>(shown)) notice->putBack();
    shown->removeFromSuperview();
  }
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

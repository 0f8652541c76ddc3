/*
 * Draws a level as a child bar whose width follows a decibel reading. Setting a source replaces
 * the repeating timer, and refresh() also runs at once, so removing the source empties the bar
 * without waiting for a tick.
 */
#include "features/voice/LevelMeterView.h"

#include <algorithm>

namespace zv {

namespace {
// Levels below this many decibels show as silence.
constexpr double kFloorDecibels = -60;
}  // namespace

LevelMeterView::LevelMeterView(platform::Rect frame) : platform::View(frame) {
  bar_ = std::make_shared<platform::View>(platform::Rect(0, 0, 0, frame.height()));
  bar_->backgroundColor = platform::Color::rgba(0.3, 0.85, 0.35);
  addSubview(bar_);
}

LevelMeterView::~LevelMeterView() {
  if (timer_) timer_->invalidate();
}

void LevelMeterView::setSource(Source source) {
  source_ = std::move(source);
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (source_) {
    // Held weakly so that the timer does not keep the meter alive.
    std::weak_ptr<LevelMeterView> weak = sharedAs<LevelMeterView>();
    timer_ = platform::Timer::scheduledTimer(platform::Duration(kRefreshSeconds), true, [weak](platform::Timer& t) {
      if (auto self = weak.lock())
        self->refresh();
      else
        t.invalidate();
    });
  }
  refresh();
}

void LevelMeterView::refresh() {
  double level = source_ ? source_().averagePower : -160;
  // -60 dB gives 0, -30 gives 0.5 and 0 gives 1; the -160 used without a source is clamped to 0.
  fill_ = std::clamp((level - kFloorDecibels) / -kFloorDecibels, 0.0, 1.0);
  bar_->setFrame(platform::Rect(0, 0, bounds().width() * fill_, bounds().height()));
}

}  // namespace zv

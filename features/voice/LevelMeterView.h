// A horizontal bar showing the sound level of what is recording or playing,
// refreshed ten times a second while it has a source; empty without one.
#pragma once
#include <functional>
#include <memory>

#include "platform/foundation/Timer.h"
#include "platform/services/media/WavFile.h"
#include "platform/ui/View.h"

namespace zv {

class LevelMeterView : public platform::View {
 public:
  ZV_CLASS_NAME(LevelMeterView, View)
  using Source = std::function<platform::MeterLevels()>;
  static constexpr double kRefreshSeconds = 0.1;

  explicit LevelMeterView(platform::Rect frame);
  ~LevelMeterView() override;

  // The levels to show (a recorder's or a player's), or none.
  void setSource(Source source);
  bool hasSource() const { return static_cast<bool>(source_); }
  // The part of the bar lit, 0 to 1.
  double fill() const { return fill_; }

 private:
  void refresh();

  Source source_;
  std::shared_ptr<platform::Timer> timer_;
  std::shared_ptr<platform::View> bar_;
  double fill_ = 0;
};

}  // namespace zv

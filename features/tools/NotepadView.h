// The notepad's lined paper: a text view beside a double margin line, ruled
// lines behind the text that follow it as it grows, and a header of two
// labels (how long ago, and when) that scrolls with the text. Tells its
// delegate, the editor, when editing starts.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace zv {

class NotepadDelegates {
 public:
  virtual ~NotepadDelegates() = default;
  virtual void startDidEditing() = 0;
  virtual void didEndEditing() {}
};

class NotepadView : public platform::View, public platform::TextViewDelegate {
 public:
  ZV_CLASS_NAME(NotepadView, View)
  static constexpr double kMarginX = 35;
  static constexpr double kHeaderInset = 30;
  static constexpr double kLineSpacing = 23;
  static constexpr double kFirstLineY = 31;
  // single_line.png is this many points high.
  static constexpr double kLineImageHeight = 2;
  static constexpr int kRelativeTag = 1;
  static constexpr int kAbsoluteTag = 2;

  explicit NotepadView(platform::Rect frame);
  // Builds the paper's parts, as the interface file does once it is loaded.
  void awakeFromNib();

  std::shared_ptr<platform::TextView> noteTextView;
  std::weak_ptr<NotepadDelegates> delegate;

  void loadHeader(const std::string& relative, const std::string& absolute);
  // The keyboard came up (its height, or nothing known): the text view
  // makes room for it, then the delegate hears that editing started.
  void keyboardAppear(std::optional<double> keyboardHeight);
  void keyboardDidHide(double keyboardHeight);

  // Ruled lines under the text: one per line position up to height h.
  void drawLines(double h);
  std::size_t lineCount() const { return lines_.size(); }

  void scrollViewDidScroll(platform::ScrollView& scrollView) override;
  void textViewDidBeginEditing(platform::TextView& textView) override;

 private:
  void layLine(int index, double centreY, double width);
  std::map<int, std::shared_ptr<platform::ImageView>> lines_;
  std::shared_ptr<platform::Image> lineImage_;
  std::shared_ptr<platform::ImageView> margin_;
};

}  // namespace zv

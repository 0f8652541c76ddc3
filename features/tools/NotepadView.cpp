/*
 * Builds the lined paper and adds ruled lines as the text grows. Header labels and lines are
 * subviews of the text view and scroll with the words, while the margin is its sibling and stays
 * put. awakeFromNib creates the parts first; after that, scrolling lays whatever lines are
 * lacking, with lines_ recording which positions are taken. The pictures come through callbacks,
 * so the image views are built without waiting for them.
 */
#include "features/tools/NotepadView.h"

#include <algorithm>
#include <cmath>

#include "framework/images/ImageDecoding.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Font.h"

namespace zv {

using platform::Rect;

NotepadView::NotepadView(Rect frame) : View(frame) {}

// Kept out of the constructor because shared_from_this needs an object that a shared_ptr already
// owns. The text view's inset opens a 30-point band above the first line, and the labels sit in it
// at y = -30.
void NotepadView::awakeFromNib() {
  double W = frame().width(), H = frame().height();
  noteTextView = std::make_shared<platform::TextView>(Rect(kMarginX, 0, W - kMarginX, H - 94));
  noteTextView->contentInset = platform::EdgeInsets{kHeaderInset, 0, 0, 0};
  noteTextView->font = platform::Font::named("Cochin", 20);
  noteTextView->backgroundColor = platform::Color::clear();
  noteTextView->setDelegate(std::dynamic_pointer_cast<platform::TextViewDelegate>(shared_from_this()));
  addSubview(noteTextView);

  margin_ = std::make_shared<platform::ImageView>(Rect(kMarginX - 2, 0, 4, H));
  margin_->autoresizingMask = platform::ViewAutoresizingFlexibleHeight;
  addSubview(margin_);
  sendSubviewToBack(noteTextView.get());

  auto relative = std::make_shared<platform::Label>(Rect(5, -kHeaderInset, 150, 25));
  relative->tag = kRelativeTag;
  relative->font = platform::Font::named("Arial-BoldMT", 16);
  relative->backgroundColor = platform::Color::clear();
  noteTextView->addSubview(relative);
  auto absolute = std::make_shared<platform::Label>(Rect(noteTextView->frame().width() - 185, -kHeaderInset, 150, 25));
  absolute->tag = kAbsoluteTag;
  absolute->font = platform::Font::named("Arial", 14);
  absolute->textAlignment = platform::TextAlignment::Right;
  absolute->backgroundColor = platform::Color::clear();
  noteTextView->addSubview(absolute);
  // Starts scrolled up by the inset so the header shows; at offset 0 it would lie just above the
  // visible part.
  noteTextView->setContentOffset({0, -kHeaderInset});

  drawLines(H);

  std::weak_ptr<NotepadView> weak = sharedAs<NotepadView>();
  decodeBundleImage("double_lines.png", [weak](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    if (!self || !image) return;
    Rect f = self->margin_->frame();
    double w = image->size().width;
    // Keeps the margin centred on kMarginX whatever the picture's width: one 6 points wide would
    // start at 35 - 3 = 32.
    self->margin_->setFrame(Rect(kMarginX - w / 2, f.y(), w, f.height()));
    self->margin_->image = image;
  });
  decodeBundleImage("single_line.png", [weak](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    if (!self || !image) return;
    // Stored for lines laid later, then given to those already laid, so it doesn't matter which
    // came first.
    self->lineImage_ = image;
    for (auto& [index, line] : self->lines_) line->image = image;
  });
}

void NotepadView::loadHeader(const std::string& relative, const std::string& absolute) {
  if (!noteTextView) return;
  if (auto label = std::dynamic_pointer_cast<platform::Label>(noteTextView->viewWithTag(kRelativeTag)))
    label->text = relative;
  if (auto label = std::dynamic_pointer_cast<platform::Label>(noteTextView->viewWithTag(kAbsoluteTag)))
    label->text = absolute;
}

// Coordinates are the text view's, which itself starts at kMarginX, so x = -kMarginX is the
// paper's left edge. Inserting at 0 puts the line behind the text and the labels.
void NotepadView::layLine(int index, double centreY, double width) {
  Rect frame(-kMarginX, centreY - kLineImageHeight / 2, width + kMarginX, kLineImageHeight);
  auto& line = lines_[index];
  if (line) {
    line->setFrame(frame);
    return;
  }
  line = std::make_shared<platform::ImageView>(frame);
  line->image = lineImage_;
  noteTextView->insertSubview(line, 0);
}

// A height of 367 gives floor(367 / 23) = 15 lines, centred from y = 31 to 31 + 23 * 14 = 353. A
// smaller h later removes nothing.
void NotepadView::drawLines(double h) {
  if (!noteTextView || h < kLineSpacing) return;
  int count = static_cast<int>(std::floor(h / kLineSpacing));
  double width = noteTextView->frame().width();
  // A line already laid at a position stays; only missing ones are added.
  for (int i = 0; i < count; ++i)
    if (!lines_.count(i)) layLine(i, kFirstLineY + kLineSpacing * i, width);
}

void NotepadView::scrollViewDidScroll(platform::ScrollView& scrollView) {
  if (&scrollView != noteTextView.get()) return;
  double width = noteTextView->frame().width() - kMarginX;
  noteTextView->contentSize.width = width;
  if (noteTextView->contentOffset().y > 0) {
    // The line under the last text line, at its own index so it is laid once.
    double centre = noteTextView->contentSize.height - 8;
    // The inverse of the position formula in drawLines: a content height of 453 gives centre 445
    // and index (445 - 31) / 23 = 18.
    int index = static_cast<int>(std::lround((centre - kFirstLineY) / kLineSpacing));
    if (index >= 0 && !lines_.count(index)) layLine(index, centre, width);
  } else {
    // At the top the whole content is ruled, and at least the paper's full height, so a short note
    // still gets a full page.
    drawLines(std::max(noteTextView->contentSize.height, frame().height()));
  }
}

void NotepadView::textViewDidBeginEditing(platform::TextView&) {
  // The keyboard comes up as editing begins; the platform reports no height.
  keyboardAppear(std::nullopt);
}

// Without a height the frame stays as it is and only the delegate is told. On a phone a height of
// 216 leaves 375 - 216 + 40 = 199 points for the text.
void NotepadView::keyboardAppear(std::optional<double> keyboardHeight) {
  if (keyboardHeight && noteTextView) {
    double a = platform::Device::isPad() ? 900 : 375;
    Rect f = noteTextView->frame();
    noteTextView->setFrame(Rect(f.x(), f.y(), f.width(), a - *keyboardHeight + 40));
  }
  if (auto d = delegate.lock()) d->startDidEditing();
}

// Works from the current height, so it must follow a keyboardAppear with the same value: 199 + 216
// - 40 is 375 again.
void NotepadView::keyboardDidHide(double keyboardHeight) {
  if (!noteTextView) return;
  Rect f = noteTextView->frame();
  noteTextView->setFrame(Rect(f.x(), f.y(), f.width(), f.height() + keyboardHeight - 40));
}

}  // namespace zv

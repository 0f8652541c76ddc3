/*
 * Builds the read-only screen for one calendar event as a single column of labels under a fixed
 * title. loadView reads event once and copies its texts into labels, so event must be filled in
 * before the view loads; later changes don't reach the labels.
 */
#include "platform/services/system/EventViewController.h"

#include "platform/ui/SystemText.h"

namespace platform {

EventViewController::EventViewController() { setTitle(systemText("Event Details")); }

std::string EventViewController::displayDate(Date date) {
  DateFormatter formatter;
  formatter.setDateFormat("EEE, d MMM yyyy HH:mm");
  return formatter.stringFromDate(date);
}

void EventViewController::loadView() {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 416));
  root->backgroundColor = Color::white(0.94);
  root->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
  double y = 12;
  // Captures y by reference: each call places its label at y and then moves y past it, so call
  // order is screen order and a skipped field leaves no gap.
  auto line = [&](const std::string& text, Font font, int lines) {
    auto label = std::make_shared<Label>(Rect(12, y, 296, 0));
    label->text = text;
    label->font = font;
    label->numberOfLines = lines;
    label->backgroundColor = Color::clear();
    label->autoresizingMask = ViewAutoresizingFlexibleWidth;
    // Measured at the final width, 320 less a margin of 12 on both sides.
    Size fits = label->sizeThatFits(Size{296, 1000});
    label->setFrame(Rect(12, y, 296, fits.height));
    root->addSubview(label);
    y += fits.height + 6;
  };
  line(event.title, Font::boldSystemFont(18), 0);
  if (!event.location.empty()) line(event.location, Font::systemFont(15), 0);
  if (event.startDate) line("Starts " + displayDate(*event.startDate), Font::systemFont(15), 1);
  if (event.endDate) line("Ends " + displayDate(*event.endDate), Font::systemFont(15), 1);
  if (!event.notes.empty()) {
    y += 8;
    line(event.notes, Font::systemFont(14), 0);
  }
  setView(root);
}

}  // namespace platform

/*
 * Gives a map annotation its tappable view, and describes that view as text through its title and
 * its kind of pin. Selection is left to the map: a tap climbs the superviews to the nearest
 * MapView and hands this view over.
 */
#include "platform/services/location/AnnotationView.h"

#include "platform/services/location/MapView.h"

namespace platform {

AnnotationView::AnnotationView(std::shared_ptr<MapAnnotation> a, std::string reuseIdentifier)
    : Control(Rect(0, 0, 32, 39)), annotation(std::move(a)), reuseIdentifier_(std::move(reuseIdentifier)) {}

std::string AnnotationView::visibleText() const { return annotation ? annotation->title() : ""; }

std::string AnnotationView::dumpDetails() const {
  // An image replaces the pin when drawn, so it also wins over pinColor here.
  if (image) return "image pin";
  switch (pinColor) {
    case PinColor::Red: return "red pin";
    case PinColor::Green: return "green pin";
    case PinColor::Purple: return "purple pin";
  }
  return "";
}

void AnnotationView::handleTap(Point point) {
  Control::handleTap(point);
  for (auto v = superview(); v; v = v->superview()) {
    if (auto map = std::dynamic_pointer_cast<MapView>(v)) {
      // The tap counts as answered only once a map is found; a view outside any map just gets the
      // Control handling.
      noteTapAnswered();
      map->tapped(*this);
      return;
    }
  }
}

}  // namespace platform

/*
 * Paints the content of the stock views through a Painter, dropping to raw cairo calls for shapes
 * the Painter is not used for. registerStandardDrawers at the end ties each function to a view
 * class in the Renderer; navigation bars, toolbars and search bars share one function. A drawer
 * works in its view's own coordinates, with the origin at the top left, and reads the view's
 * current properties on each call, keeping nothing between calls. Some also look up the
 * superviews, so that a label in a table row or an icon in a tab slot takes other colours. Later
 * calls paint over earlier ones, so their order is the stacking order.
 */
#include "platform/render/StandardDrawers.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Renderer.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/BarButtonView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"

namespace platform {
namespace {

// The frame's origin belongs to the superview's coordinates and is dropped: a 100 by 40 view at
// (20, 60) gives (0, 0, 100, 40).
Rect localBounds(const View& v) { return Rect(0, 0, v.frame().width(), v.frame().height()); }

// Finds the nearest superview that is a T or derives from it, looking at no more than the given
// number of levels. With 1 only the direct superview counts; the result is null when none matches.
template <class T>
T* ancestorOf(const View& v, int levels) {
  for (View* p = v.superviewPointer(); p && levels > 0; p = p->superviewPointer(), --levels)
    if (auto* t = dynamic_cast<T*>(p)) return t;
  return nullptr;
}

// Where an image of size goes in bounds for a content mode.
Rect placeImage(Size image, const Rect& b, ContentMode mode) {
  double w = image.width, h = image.height;
  // The scales below divide by the image's size, so an image without area gets an empty rect
  // instead.
  if (w <= 0 || h <= 0) return Rect();
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      // A 100 by 50 image in a 200 by 200 box: fit takes min(2, 4) = 2 and gives 200 by 100,
      // starting 50 down; fill takes max(2, 4) = 4 and gives 400 by 200, starting at x = -100, so
      // it overhangs the box on both sides.
      double k = mode == ContentMode::ScaleAspectFit ? std::min(b.width() / w, b.height() / h)
                                                     : std::max(b.width() / w, b.height() / h);
      return Rect(b.x() + (b.width() - w * k) / 2, b.y() + (b.height() - h * k) / 2, w * k, h * k);
    }
    default: break;
  }
  // The remaining modes keep the image's own size. Both axes start centred and each case below
  // replaces only those it pins, so Top keeps the centred x, and a mode without a case stays
  // centred on both.
  double x = b.x() + (b.width() - w) / 2, y = b.y() + (b.height() - h) / 2;
  switch (mode) {
    case ContentMode::Top: y = b.y(); break;
    case ContentMode::Bottom: y = b.maxY() - h; break;
    case ContentMode::Left: x = b.x(); break;
    case ContentMode::Right: x = b.maxX() - w; break;
    case ContentMode::TopLeft: x = b.x(), y = b.y(); break;
    case ContentMode::TopRight: x = b.maxX() - w, y = b.y(); break;
    case ContentMode::BottomLeft: x = b.x(), y = b.maxY() - h; break;
    case ContentMode::BottomRight: x = b.maxX() - w, y = b.maxY() - h; break;
    default: break;
  }
  return Rect(x, y, w, h);
}

// The page under the scroll view, at its scroll position; only the part
// that shows is painted, so a scrolled page costs what is visible.
void drawWebView(WebView& web, Painter& p) {
  HtmlPage* page = web.htmlPage();
  if (!page) return;
  cairo_t* cr = p.cairo();
  Point o = web.scrollView()->contentOffset();
  p.clip(localBounds(web));
  // The clip is set before the shift, so it stays on the view while the page moves beneath it. The
  // extents then come back in page coordinates: scrolled down by 300, a view 400 high with no
  // tighter clip around it yields y from 300 to 700.
  cairo_translate(cr, -o.x, -o.y);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  // Cairo reports empty extents when everything is clipped away, and then there is nothing to
  // paint.
  if (x2 <= x1 || y2 <= y1) return;
  page->paint(cr, Rect(x1, y1, x2 - x1, y2 - y1));
}

void drawLabel(Label& label, Painter& p) {
  if (label.text.empty()) return;
  Rect box = localBounds(label);
  Font font = label.font;
  // Shrinks a copy of the font one point at a time, so the label's own font keeps its size. From
  // 17 with a minimum of 10 it stops at 10 at the latest, even if the text is still too wide.
  if (label.adjustsFontSizeToFitWidth && label.numberOfLines == 1) {
    double smallest = label.minimumFontSize > 0 ? label.minimumFontSize : 8;
    while (font.pointSize - 1 >= smallest && measureText(label.text, font).width > box.width()) font.pointSize -= 1;
  }
  Color color = label.currentTextColor();
  // Rows light up white when no highlight colour was chosen.
  if (label.highlighted && !label.highlightedTextColor && ancestorOf<TableViewCell>(label, 3))
    color = Color::whiteColor();
  // Dimming comes after the colour choice, so it applies to the highlight white as well. It scales
  // the alpha: 0.5 becomes 0.225.
  if (!label.enabled) color = color.withAlpha(color.a * 0.45);
  // The label decides where its text goes; a shrunk font stays centred in that place.
  Rect place = label.textRectForBounds(box, label.numberOfLines);
  // The shadow goes first, to lie under the text, and takes the same font, alignment and line
  // settings so that both break alike.
  if (label.shadowColor && label.shadowColor->a > 0)
    p.text(label.text, place.offsetBy(label.shadowOffset.width, label.shadowOffset.height), font, *label.shadowColor,
           label.textAlignment, label.lineBreakMode, label.numberOfLines);
  p.text(label.text, place, font, color, label.textAlignment, label.lineBreakMode, label.numberOfLines);
}

void drawImageView(ImageView& view, Painter& p) {
  auto image = view.currentImage();
  if (!image) return;
  // An image without area comes back as an empty rect and is caught by the next check.
  Rect target = placeImage(image->size(), localBounds(view), view.contentMode);
  if (target.isEmpty()) return;
  // Tab icons are masks: only their coverage counts, coloured by selection.
  if (auto* slot = ancestorOf<TabBarButton>(view, 1)) {
    // The same two colours as in drawTabSlot, so pictures and system items match within one tab
    // bar.
    Color colour = slot->selected ? Color::rgba(0.35, 0.7, 1.0) : Color::white(0.55);
    // The tint is made at the painter's scale. If it yields no image, the icon is left out rather
    // than drawn in its own colours.
    if (auto mask = image->tinted(colour, p.scale())) p.image(*mask, target);
    return;
  }
  p.image(*image, target);
}

// Draws the round button types and nothing for others, which lets drawButton call it for every
// button.
void drawCircleButton(Button& b, Painter& p) {
  Rect r = localBounds(b);
  Point c{r.midX(), r.midY()};
  double radius = std::min(r.width(), r.height()) / 2 - 2;
  // The radius keeps 2 points clear of the edge, so a button whose shorter side is 4 points or
  // less has no room for a circle.
  if (radius <= 0) return;
  Color blue = Color::rgba(0.16, 0.45, 0.9);
  switch (b.buttonType()) {
    case ButtonType::DetailDisclosure:
      p.fillCircle(c, radius, Color::whiteColor());
      // The smaller disc leaves 2 points of the white one showing as a ring.
      p.fillCircle(c, radius - 2, blue);
      p.chevron(Rect(c.x - radius * 0.2, c.y - radius * 0.4, radius * 0.5, radius * 0.8), Color::whiteColor(),
                radius * 0.25);
      break;
    case ButtonType::ContactAdd:
      p.fillCircle(c, radius, blue);
      p.line({c.x - radius * 0.5, c.y}, {c.x + radius * 0.5, c.y}, Color::whiteColor(), radius * 0.25);
      p.line({c.x, c.y - radius * 0.5}, {c.x, c.y + radius * 0.5}, Color::whiteColor(), radius * 0.25);
      break;
    case ButtonType::InfoLight:
    case ButtonType::InfoDark: {
      Color ink = b.buttonType() == ButtonType::InfoLight ? Color::whiteColor() : Color::white(0.2);
      cairo_t* cr = p.cairo();
      cairo_save(cr);
      // cairo_save does not cover the current path, and cairo_arc would join a leftover point to
      // the circle with a line, so the path is cleared.
      cairo_new_path(cr);
      // Half the 1.5 line width is taken off, so the stroke's outer edge falls exactly on the
      // radius.
      cairo_arc(cr, c.x, c.y, radius - 0.75, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      cairo_restore(cr);
      p.text("i", r, Font::named("Georgia-Bold", radius * 1.3), ink, TextAlignment::Center);
      break;
    }
    default: break;
  }
}

void drawButton(Button& b, Painter& p) {
  Rect r = localBounds(b);
  // The highlight gradient comes after the background image and covers it where it is opaque; the
  // round symbol goes on top of both.
  if (auto bg = b.currentBackgroundImage()) p.image(*bg, r);
  if (b.buttonType() == ButtonType::RoundedRect && (b.state() & ControlStateHighlighted))
    p.fillGradient(r, Color::rgba(0.02, 0.55, 0.96), Color::rgba(0.01, 0.37, 0.9), b.layer.cornerRadius);
  drawCircleButton(b, p);
}

// The colour a bar button sits on: its bar's.
Color barColour(const View& v) {
  // Takes the nearest superview whose background is not fully transparent, however far up it is.
  for (View* s = v.superviewPointer(); s; s = s->superviewPointer())
    if (s->backgroundColor.a > 0) return s->backgroundColor;
  // Used when each superview up to the root is transparent.
  return Color::rgba(0.43, 0.52, 0.64);
}

void drawBarButton(BarButtonView& b, Painter& p) {
  Rect r = localBounds(b);
  if (auto bg = b.currentBackgroundImage()) {
    p.image(*bg, r);
    return;
  }
  // A button with neither a border nor a background of its own is plain and gets no shape here.
  bool bordered = b.layer.borderWidth > 0 || b.backgroundColor.a > 0;
  if (!bordered || r.isEmpty()) return;
  // Without a background of its own, the button takes a slightly darker shade of the bar behind
  // it.
  Color base = b.backgroundColor.a > 0 ? b.backgroundColor : Painter::shade(barColour(b), -0.12);
  if (b.state() & ControlStateHighlighted) base = Painter::shade(base, -0.3);
  cairo_t* cr = p.cairo();
  // Capped at half the height, as larger corner arcs would overlap.
  double radius = std::min(b.layer.cornerRadius, r.height() / 2);
  auto path = [&](Rect s) {
    if (!b.isBackButton()) {
      Painter::roundedRectPath(cr, s, radius);
      return;
    }
    // A back button points left.
    double tip = std::min(12.0, s.width() / 3);
    cairo_new_sub_path(cr);
    // Runs clockwise from the point at mid height: along the top, round the two right corners and
    // back along the bottom. cairo_arc adds the straight lines that lead to each arc. The slanted
    // part is 12 wide on a 60 point shape and 10 on a 30 point one.
    cairo_move_to(cr, s.minX(), s.midY());
    cairo_line_to(cr, s.minX() + tip, s.minY());
    cairo_arc(cr, s.maxX() - radius, s.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, s.maxX() - radius, s.maxY() - radius, radius, 0, M_PI / 2);
    cairo_line_to(cr, s.minX() + tip, s.maxY());
    cairo_close_path(cr);
  };
  cairo_save(cr);
  // The half-point inset keeps a 1 point outline, which straddles the path, within the view.
  path(r.insetBy(0.5, 0.5));
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, r.height());
  Color top = Painter::shade(base, 0.25), bottom = Painter::shade(base, -0.05);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(g, 0.5, base.r, base.g, base.b, base.a);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, g);
  // Keeps the path, because the outline below strokes the same shape.
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern since cairo_set_source, so this releases
  // only the one from creation.
  cairo_pattern_destroy(g);
  // A button bordered only through its background colour has a border width of 0, so it gets a
  // darker edge of its own colour, at least 1 point wide.
  Color edge = b.layer.borderWidth > 0 ? b.layer.borderColor : Painter::shade(base, -0.4);
  cairo_set_source_rgba(cr, edge.r, edge.g, edge.b, edge.a);
  cairo_set_line_width(cr, std::max(1.0, b.layer.borderWidth));
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A background image replaces the whole drawing, lines included. Callers without one pass nullptr
// and get the gradient made from the bar's background colour.
void drawBar(const View& bar, const std::shared_ptr<Image>& backgroundImage, Painter& p) {
  Rect r = localBounds(bar);
  if (backgroundImage) {
    p.image(*backgroundImage, r);
    return;
  }
  Color c = bar.backgroundColor;
  p.fillGradient(r, Painter::shade(c, 0.3), Painter::shade(c, -0.08));
  // The light line's alpha follows the bar's: at 0.5 it is 0.175, and on a fully transparent bar
  // the line vanishes too.
  p.line({0, 0.5}, {r.width(), 0.5}, Color::white(1, 0.35 * c.a));
  p.line({0, r.height() - 0.5}, {r.width(), r.height() - 0.5}, Painter::shade(c, -0.5));
}

void drawTabBar(TabBar& bar, Painter& p) {
  Rect r = localBounds(bar);
  Color c = bar.backgroundColor;
  Rect upper(0, 0, r.width(), r.height() / 2);
  // The flat colour covers the whole bar first; the gloss then lies on the upper half only, which
  // leaves a visible step at mid height.
  p.fillRect(r, c);
  p.fillGradient(upper, Painter::shade(c, 0.22), Painter::shade(c, 0.08));
  p.line({0, 0.5}, {r.width(), 0.5}, Color::black());
}

void drawTabSlot(TabBarButton& slot, Painter& p) {
  Rect r = localBounds(slot);
  // Only the selected slot gets the faint plate, which lies behind the symbol drawn below.
  if (slot.selected) p.fillRect(r.insetBy(2, 2), Color::white(1, 0.14), 4);
  const auto& item = slot.item();
  // An item with a picture stops here: drawImageView tints an image view that sits directly in the
  // slot.
  if (!item || item->image || !item->systemItem) return;
  // System items carry no picture of their own; the More slot shows three dots.
  Color ink = slot.selected ? Color::rgba(0.35, 0.7, 1.0) : Color::white(0.55);
  Point c{r.midX(), 17};
  if (*item->systemItem == TabBarSystemItem::More) {
    // Centres 8 points apart with a radius of 3 leave gaps of 2 points between the dots.
    for (int i = -1; i <= 1; ++i) p.fillCircle({c.x + i * 8, c.y}, 3, ink);
  } else {
    // Any other system item is shown as a plain disc.
    p.fillCircle(c, 10, ink);
  }
}

void drawCell(TableViewCell& cell, Painter& p) {
  Rect r = localBounds(cell);
  // A selected background view takes the place of the gradient. The cell then counts as not lit,
  // so the accessory keeps its normal colours as well.
  bool lit = (cell.isSelected() || cell.isHighlighted()) && cell.selectionStyle != TableViewCellSelectionStyle::None &&
             !cell.selectedBackgroundView();
  if (lit) {
    if (cell.selectionStyle == TableViewCellSelectionStyle::Gray)
      p.fillGradient(r, Color::white(0.78), Color::white(0.62));
    else
      p.fillGradient(r, Color::rgba(0.02, 0.55, 0.96), Color::rgba(0.01, 0.37, 0.9));
  }
  // Needs the table as the direct superview, since the line's style and colour come from there. It
  // follows the gradient, so it stays visible on a lit row.
  if (auto* table = dynamic_cast<TableView*>(cell.superviewPointer());
      table && table->separatorStyle != TableViewCellSeparatorStyle::None)
    p.line({0, r.height() - 0.5}, {r.width(), r.height() - 0.5}, table->separatorColor);
  // A custom accessory view replaces the built-in mark.
  if (cell.accessoryView()) return;
  double midY = r.height() / 2;
  switch (cell.accessoryType) {
    case TableViewCellAccessoryType::DisclosureIndicator:
      // Starting 19 points from the right edge and 9 wide, the chevron leaves a margin of 10, the
      // same as the check mark's right end.
      p.chevron(Rect(r.width() - 19, midY - 7, 9, 14), lit ? Color::whiteColor() : Color::white(0.5), 3);
      break;
    case TableViewCellAccessoryType::Checkmark: {
      Color ink = lit ? Color::whiteColor() : Color::rgba(0.2, 0.31, 0.52);
      cairo_t* cr = p.cairo();
      cairo_save(cr);
      cairo_new_path(cr);
      cairo_move_to(cr, r.width() - 24, midY);
      cairo_line_to(cr, r.width() - 19, midY + 6);
      cairo_line_to(cr, r.width() - 10, midY - 7);
      cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
      cairo_set_line_width(cr, 3);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
      cairo_restore(cr);
      break;
    }
    default: break;
  }
}


const Color kSelectionBlue = Color::rgba(0.16, 0.45, 0.9);
const Color kPlaceholderGrey = Color::white(0.7);

// The stroke straddles the radius, so the ring reaches half the width beyond it.
void strokeCircle(Painter& p, Point c, double radius, const Color& color, double width) {
  cairo_t* cr = p.cairo();
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, c.x, c.y, radius, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void drawTextField(TextField& field, Painter& p) {
  Rect r = localBounds(field);
  // The gap between the field's edge and its text. The frame style sets it, the magnifier widens
  // it on the left, and the text box below is built from it.
  double inset = 0;
  // A background image replaces the border style altogether.
  if (field.background) {
    p.image(*field.background, r);
    inset = 6;
  } else {
    switch (field.borderStyle) {
      case TextBorderStyle::None: break;
      case TextBorderStyle::Line:
        p.strokeRect(r, Color::black(), 1);
        inset = 4;
        break;
      case TextBorderStyle::Bezel:
        // White is only a default; a background colour set on the field is not painted over.
        if (field.backgroundColor.a <= 0) p.fillRect(r, Color::whiteColor());
        p.strokeRect(r, Color::white(0.45), 1.5);
        p.line({1, 1.5}, {r.width() - 1, 1.5}, Color::white(0.3), 1);
        inset = 5;
        break;
      case TextBorderStyle::RoundedRect: {
        // The inset grows with the corners: a radius of 7 gives 8, a radius of 20 gives 12.
        double radius = std::max(7.0, field.layer.cornerRadius);
        if (field.backgroundColor.a <= 0) p.fillRect(r, Color::whiteColor(), radius);
        p.strokeRect(r, Color::white(0.6), 1, radius);
        inset = std::max(8.0, radius * 0.6);
        break;
      }
    }
  }
  // A search field shows a magnifier before its text.
  if (ancestorOf<SearchBar>(field, 1)) {
    Point c{inset + 5, r.midY() - 1.5};
    strokeCircle(p, c, 4.5, Color::white(0.45), 1.6);
    p.line({c.x + 3.2, c.y + 3.2}, {c.x + 7, c.y + 7}, Color::white(0.45), 2);
    // Makes room for the magnifier, whose handle ends 12 points past the old inset.
    inset += 16;
  }
  bool clearShown = !field.text.empty() &&
                    (field.clearButtonMode == TextFieldViewMode::Always ||
                     (field.clearButtonMode == TextFieldViewMode::WhileEditing && field.isEditing()) ||
                     (field.clearButtonMode == TextFieldViewMode::UnlessEditing && !field.isEditing()));
  // With a width of 200, an inset of 8 and the clear button shown, right becomes 28 and the text
  // runs from 8 to 172. The button's disc spans 176 to 192, which leaves a gap of 4.
  double right = inset;
  if (clearShown) {
    Point c{r.width() - inset - 8, r.midY()};
    p.fillCircle(c, 8, Color::white(0.7));
    p.line({c.x - 3, c.y - 3}, {c.x + 3, c.y + 3}, Color::whiteColor(), 1.8);
    p.line({c.x - 3, c.y + 3}, {c.x + 3, c.y - 3}, Color::whiteColor(), 1.8);
    right += 20;
  }
  // The width is held at zero, as insets and button can add up to more than a narrow field has.
  Rect box(inset, 0, std::max(0.0, r.width() - inset - right), r.height());
  bool empty = field.text.empty();
  Font font = field.font;
  // This string is both measured and drawn, so the shrinking below fits what is seen rather than
  // the raw text.
  std::string shown = field.visibleText();
  if (!empty && field.adjustsFontSizeToFitWidth) {
    double smallest = field.minimumFontSize > 0 ? field.minimumFontSize : 8;
    while (font.pointSize - 1 >= smallest && measureText(shown, font).width > box.width()) font.pointSize -= 1;
  }
  Color color = empty ? kPlaceholderGrey : field.textColor;
  if (!field.enabled) color = color.withAlpha(color.a * 0.45);
  p.text(shown, box, font, color, field.textAlignment, LineBreakMode::TruncateTail, 1);
}

void drawTextView(TextView& view, Painter& p) {
  Rect r = localBounds(view);
  Point offset = view.contentOffset();
  bool empty = view.text.empty();
  const std::string& shown = empty ? view.placeholder : view.text;
  // Scrolling moves the box up by the offset. Its height is far beyond the view's so that long
  // text is not cut by the box; the clip does the cutting.
  Rect box(8, 8 - offset.y, std::max(0.0, r.width() - 16), 1e6);
  // Confines the clip to this text, so it is gone after the restore.
  p.save();
  p.clip(r);
  p.text(shown, box, view.font, empty ? kPlaceholderGrey : view.textColor, view.textAlignment,
         LineBreakMode::WordWrap, 0, false);
  p.restore();
}

void drawSwitch(Switch& control, Painter& p) {
  Rect r = localBounds(control).insetBy(0.5, 0.5);
  double radius = 5;
  Color on = control.onTintColor.value_or(kSelectionBlue);
  if (control.isOn()) {
    p.fillGradient(r, Painter::shade(on, -0.15), Painter::shade(on, 0.15), radius);
    // The word takes the 60 percent of the width away from the thumb, which covers 42 percent; the
    // small overlap lies under the thumb, drawn later.
    p.text("ON", Rect(r.x(), r.y(), r.width() * 0.6, r.height()), Font::boldSystemFont(16), Color::whiteColor(),
           TextAlignment::Center);
  } else {
    p.fillGradient(r, Color::white(0.88), Color::white(0.99), radius);
    p.text("OFF", Rect(r.x() + r.width() * 0.4, r.y(), r.width() * 0.6, r.height()), Font::boldSystemFont(16),
           Color::white(0.45), TextAlignment::Center);
  }
  p.strokeRect(r, Color::white(0.5), 1, radius);
  double thumbWidth = r.width() * 0.42;
  Rect thumb(control.isOn() ? r.maxX() - thumbWidth : r.x(), r.y(), thumbWidth, r.height());
  p.fillGradient(thumb, Color::white(0.98), Color::white(0.82), radius);
  p.strokeRect(thumb, Color::white(0.55), 1, radius);
  // Drawn last, so a disabled switch is veiled as a whole, thumb included.
  if (!control.enabled) p.fillRect(r, Color::white(1, 0.5), radius);
}

void drawSlider(Slider& slider, Painter& p) {
  Rect r = localBounds(slider);
  // The thumb's radius is also the margin at each end, so the whole circle stays in view at both
  // extremes. End images move the limits further in by their width plus 4.
  double thumb = std::min(11.5, r.height() / 2);
  double left = thumb, right = r.width() - thumb;
  if (slider.minimumValueImage) {
    Size s = slider.minimumValueImage->size();
    p.image(*slider.minimumValueImage, Rect(0, (r.height() - s.height) / 2, s.width, s.height));
    left += s.width + 4;
  }
  if (slider.maximumValueImage) {
    Size s = slider.maximumValueImage->size();
    p.image(*slider.maximumValueImage, Rect(r.width() - s.width, (r.height() - s.height) / 2, s.width, s.height));
    right -= s.width + 4;
  }
  double range = slider.maximumValue - slider.minimumValue;
  // An empty or reversed range counts as 0, which avoids dividing by zero. For a range of 0 to 10,
  // a value of 2.5 gives 0.25; with limits at 11.5 and 211.5 the thumb sits at 61.5.
  double fraction = range > 0 ? std::clamp((slider.value() - slider.minimumValue) / range, 0.0, 1.0) : 0;
  double x = left + (right - left) * fraction, y = r.height() / 2;
  Rect track(left - 4, y - 4.5, right - left + 8, 9);
  p.fillRect(track, Color::white(0.95), 4.5);
  p.strokeRect(track, Color::white(0.55), 1, 4.5);
  Rect filled(track.x(), track.y(), x - track.x(), track.height());
  p.fillGradient(filled, Painter::shade(kSelectionBlue, 0.3), kSelectionBlue, 4.5);
  p.fillCircle({x, y}, thumb, Color::white(0.6));
  // One point smaller than the grey disc beneath, which shows as the thumb's outline.
  p.fillCircle({x, y}, thumb - 1, Color::white(0.97));
}

void drawSegments(SegmentedControl& control, Painter& p) {
  Rect r = localBounds(control).insetBy(0.5, 0.5);
  double radius = control.segmentedControlStyle == SegmentedControlStyle::Bar ? 4 : 7;
  Color tint = control.tintColor.value_or(control.segmentedControlStyle == SegmentedControlStyle::Bar
                                              ? Color::rgba(0.43, 0.52, 0.64)
                                              : kSelectionBlue);
  // A tinted control takes its tint on every segment, the chosen one darker, as
  // its titles are all white: drawn white with one dark segment, the white
  // one looked chosen.
  const bool tintedBar = control.tintColor.has_value();
  if (tintedBar)
    p.fillGradient(r, Painter::shade(tint, 0.45), Painter::shade(tint, 0.2), radius);
  else
    p.fillGradient(r, Color::whiteColor(), Color::white(0.88), radius);
  int n = control.numberOfSegments();
  for (int i = 0; i < n; ++i) {
    Rect s = control.rectForSegment(i);
    if (i == control.selectedSegmentIndex()) {
      p.save();
      // Without the clip, a chosen first or last segment would stick out past the rounded corners.
      // The save and restore keep it off the dividers and later segments.
      p.clip(r, radius);
      if (tintedBar)
        p.fillGradient(s, Painter::shade(tint, -0.1), Painter::shade(tint, -0.4));
      else
        p.fillGradient(s, Painter::shade(tint, 0.25), Painter::shade(tint, -0.1));
      p.restore();
    }
    // Each segment but the first draws the line on its left, so n segments get n - 1 dividers.
    if (i > 0) p.line({s.minX(), r.minY()}, {s.minX(), r.maxY()}, Color::white(0.55));
    // A title wins over an image: the picture is drawn only for segments whose title is empty.
    if (auto image = control.imageForSegmentAtIndex(i); image && control.titleForSegmentAtIndex(i).empty())
      p.image(*image, placeImage(image->size(), s, ContentMode::Center),
              control.isEnabledForSegmentAtIndex(i) ? 1 : 0.4);
  }
  p.strokeRect(r, Color::white(0.5), 1, radius);
}

void drawActivityIndicator(ActivityIndicatorView& view, Painter& p) {
  Rect r = localBounds(view);
  Point c{r.midX(), r.midY()};
  double outer = std::min(r.width(), r.height()) / 2, inner = outer * 0.5;
  double width = std::max(1.5, outer * 0.22);
  cairo_t* cr = p.cairo();
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, width);
  // Twelve spokes fading clockwise from the one at twelve o'clock.
  for (int i = 0; i < 12; ++i) {
    // With y pointing down, a falling angle runs anticlockwise: i = 1 is at eleven o'clock with
    // 12/13 of the alpha, i = 11 at one o'clock with 2/13. Dividing by 13 rather than 12 keeps
    // even the last spoke well visible.
    double angle = -M_PI / 2 - i * M_PI / 6;
    double alpha = view.color.a * (1 - i / 13.0);
    cairo_set_source_rgba(cr, view.color.r, view.color.g, view.color.b, alpha);
    cairo_move_to(cr, c.x + std::cos(angle) * inner, c.y + std::sin(angle) * inner);
    // The outer end is pulled in by half the line width, as the round cap adds that much again.
    cairo_line_to(cr, c.x + std::cos(angle) * (outer - width / 2), c.y + std::sin(angle) * (outer - width / 2));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void drawPageDots(PageControl& control, Painter& p) {
  int n = control.numberOfPages();
  if (n <= 0 || (n == 1 && control.hidesForSinglePage)) return;
  Rect r = localBounds(control);
  // Centres the row of dots: three of them sit at the middle and 16 points to either side.
  double spacing = 16, x0 = r.midX() - spacing * (n - 1) / 2;
  Color others = control.pageIndicatorTintColor.value_or(Color::white(1, 0.35));
  Color current = control.currentPageIndicatorTintColor.value_or(Color::whiteColor());
  for (int i = 0; i < n; ++i)
    p.fillCircle({x0 + i * spacing, r.midY()}, 3.5, i == control.currentPage() ? current : others);
}

void drawPicker(PickerView& picker, Painter& p) {
  Rect r = localBounds(picker);
  // The wheels fade into the frame above and below.
  Rect wheels = r.insetBy(8, 4);
  // Grey at the outer edge turning transparent at the middle, mirrored in the lower half, so
  // whatever lies beneath shows most clearly around the selected row.
  p.fillGradient(Rect(wheels.x(), wheels.y(), wheels.width(), wheels.height() / 2), Color::white(0.75),
                 Color::white(1, 0));
  p.fillGradient(Rect(wheels.x(), wheels.midY(), wheels.width(), wheels.height() / 2), Color::white(1, 0),
                 Color::white(0.75));
  p.strokeRect(wheels, Color::white(0.35), 2, 4);
  if (picker.showsSelectionIndicator)
    p.fillRect(Rect(wheels.x(), r.midY() - 22, wheels.width(), 44), kSelectionBlue.withAlpha(0.18));
}

// Shows the picker's value as one line of text in the selection band, without drawing separate
// wheels. The band is tinted before the text so that the text keeps its full colour.
void drawDatePicker(DatePicker& picker, Painter& p) {
  Rect r = localBounds(picker);
  Rect wheels = r.insetBy(8, 4);
  p.fillRect(wheels, Color::whiteColor(), 4);
  p.strokeRect(wheels, Color::white(0.35), 2, 4);
  p.fillRect(Rect(wheels.x(), r.midY() - 22, wheels.width(), 44), kSelectionBlue.withAlpha(0.18));
  p.text(picker.visibleText(), Rect(wheels.x(), r.midY() - 22, wheels.width(), 44), Font::boldSystemFont(20),
         Color::black(), TextAlignment::Center);
}

void drawProgress(ProgressView& bar, Painter& p) {
  Rect r = localBounds(bar);
  if (r.isEmpty()) return;
  double radius = r.height() / 2;
  bool onBar = bar.style == ProgressViewStyle::Bar;
  p.fillRect(r, onBar ? Color::white(0.75) : Color::whiteColor(), radius);
  if (!onBar) p.strokeRect(r.insetBy(0.5, 0.5), Color::white(0.45), 1, radius);
  double filled = r.width() * bar.progress();
  if (filled <= 0) return;
  // The fill is at least as wide as it is high, so its rounded ends keep their shape: on a 200 by
  // 10 bar, progress 0.02 gives 4 but 10 is drawn. Zero progress has already returned and shows no
  // fill.
  p.fillGradient(Rect(r.x(), r.y(), std::max(filled, r.height()), r.height()), Color::rgba(0.45, 0.7, 1.0),
                 kSelectionBlue, radius);
}

}  // namespace

// Ties each view class to its drawer. Lambdas adapt the bars to drawBar, which needs an image
// argument: the navigation bar passes its own, while the toolbar and search bar have none to pass.
void registerStandardDrawers() {
  Renderer::registerDrawer<Label>(drawLabel);
  Renderer::registerDrawer<WebView>(drawWebView);
  Renderer::registerDrawer<ImageView>(drawImageView);
  Renderer::registerDrawer<Button>(drawButton);
  Renderer::registerDrawer<BarButtonView>(drawBarButton, true);
  Renderer::registerDrawer<NavigationBar>(
      [](NavigationBar& bar, Painter& p) { drawBar(bar, bar.backgroundImage, p); }, true);
  Renderer::registerDrawer<Toolbar>([](Toolbar& bar, Painter& p) { drawBar(bar, nullptr, p); }, true);
  Renderer::registerDrawer<TabBar>(drawTabBar, true);
  Renderer::registerDrawer<TabBarButton>(drawTabSlot);
  Renderer::registerDrawer<TableViewCell>(drawCell);
  Renderer::registerDrawer<TextField>(drawTextField);
  Renderer::registerDrawer<TextView>(drawTextView);
  Renderer::registerDrawer<Switch>(drawSwitch);
  Renderer::registerDrawer<Slider>(drawSlider);
  Renderer::registerDrawer<SegmentedControl>(drawSegments);
  Renderer::registerDrawer<ActivityIndicatorView>(drawActivityIndicator);
  Renderer::registerDrawer<PageControl>(drawPageDots);
  Renderer::registerDrawer<ProgressView>(drawProgress);
  Renderer::registerDrawer<PickerView>(drawPicker);
  Renderer::registerDrawer<DatePicker>(drawDatePicker);
  Renderer::registerDrawer<SearchBar>([](SearchBar& bar, Painter& p) { drawBar(bar, nullptr, p); }, true);
  registerMapDrawers();
}

}  // namespace platform

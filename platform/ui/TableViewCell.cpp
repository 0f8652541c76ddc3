/*
 * Builds a row's view tree once, in the constructor, and places it again on each layout pass. The
 * style chosen at construction settles which labels exist, and layout relies on that choice.
 * Selection and highlight are two flags: changing either recolours the labels and image at once,
 * while the selected background is shown or hidden during layout. The accessory's width is taken
 * off the content view, so labels never need to know about it.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/TableView.h"

namespace platform {

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  // Set before the content view is made, because that view takes its starting frame from bounds().
  setFrame(Rect(0, 0, 320, 44));
  backgroundColor = Color::whiteColor();
  contentView_ = std::make_shared<View>(bounds());
  contentView_->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
  addSubview(contentView_);
  imageView_ = std::make_shared<ImageView>();
  contentView_->addSubview(imageView_);
  textLabel_ = std::make_shared<Label>();
  contentView_->addSubview(textLabel_);
  switch (style) {
    case TableViewCellStyle::Default:
      textLabel_->font = Font::boldSystemFont(20);
      break;
    case TableViewCellStyle::Subtitle:
      textLabel_->font = Font::boldSystemFont(18);
      detailTextLabel_ = std::make_shared<Label>();
      detailTextLabel_->font = Font::systemFont(14);
      detailTextLabel_->textColor = Color::gray();
      break;
    case TableViewCellStyle::Value1:
      textLabel_->font = Font::boldSystemFont(17);
      detailTextLabel_ = std::make_shared<Label>();
      detailTextLabel_->font = Font::systemFont(17);
      detailTextLabel_->textColor = Color::rgba(0.22, 0.33, 0.53);
      detailTextLabel_->textAlignment = TextAlignment::Right;
      break;
    case TableViewCellStyle::Value2:
      textLabel_->font = Font::boldSystemFont(12);
      textLabel_->textColor = Color::rgba(0.32, 0.4, 0.57);
      textLabel_->textAlignment = TextAlignment::Right;
      detailTextLabel_ = std::make_shared<Label>();
      detailTextLabel_->font = Font::boldSystemFont(15);
      break;
  }
  // Null only in the default style; the other layout branches use the label without checking.
  if (detailTextLabel_) contentView_->addSubview(detailTextLabel_);
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 keeps it behind the content view. Passing null just removes the old one.
  if (backgroundView_) insertSubview(backgroundView_, 0);
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  // Sits directly above the plain background. If that one is set later it goes in at 0 and pushes
  // this up, so the order holds either way.
  if (selectedBackgroundView_) insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
}

void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  // With selection style None the flags are still kept, but labels and image stay unlit.
  bool lit = (selected_ || highlighted_) && selectionStyle != TableViewCellSelectionStyle::None;
  textLabel_->highlighted = lit;
  if (detailTextLabel_) detailTextLabel_->highlighted = lit;
  imageView_->highlighted = lit;
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  highlighted_ = highlighted;
  // Passes the unchanged selection back in to recompute the lit state from both flags, so a
  // selected cell stays lit when its highlight ends.
  setSelected(selected_, animated);
}

// Room reserved at the right edge. A custom view wins over the accessory type, and its extra 10
// matches the margin used in layout.
double TableViewCell::accessoryWidth() const {
  if (accessoryView_) return accessoryView_->frame().width() + 10;
  switch (accessoryType) {
    case TableViewCellAccessoryType::None: return 0;
    case TableViewCellAccessoryType::DetailDisclosureButton: return 33;
    default: return 20;
  }
}

// Does nothing when the superview is not a table.
void TableViewCell::accessoryTapped() {
  // Cells sit directly in their table.
  if (auto table = std::dynamic_pointer_cast<TableView>(superview())) table->userTappedAccessory(*this);
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) {
    selectedBackgroundView_->setFrame(b);
    selectedBackgroundView_->hidden = !(selected_ || highlighted_);
  }
  // The detail disclosure accessory is a real button so a tap on it is told apart from a row tap.
  bool wantsButton = !accessoryView_ && accessoryType == TableViewCellAccessoryType::DetailDisclosureButton;
  // The button is kept between passes, so its tap handler is added once per button.
  if (wantsButton && !disclosureButton_) {
    disclosureButton_ = Button::withType(ButtonType::DetailDisclosure);
    // The cell owns the button and the button holds the handler; a strong capture would keep the
    // cell alive forever.
    std::weak_ptr<TableViewCell> weak = weakAs<TableViewCell>();
    disclosureButton_->addTarget(ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->accessoryTapped();
    });
    addSubview(disclosureButton_);
  } else if (!wantsButton && disclosureButton_) {
    disclosureButton_->removeFromSuperview();
    disclosureButton_.reset();
  }
  double accessory = accessoryWidth();
  if (accessoryView_) {
    Rect f = accessoryView_->frame();
    accessoryView_->setFrame(Rect(b.maxX() - f.width() - 10, (b.height() - f.height()) / 2, f.width(), f.height()));
  }
  if (disclosureButton_) {
    Rect f = disclosureButton_->frame();
    disclosureButton_->setFrame(Rect(b.maxX() - f.width() - 4, (b.height() - f.height()) / 2, f.width(), f.height()));
  }
  // Level 2 at width 10 in a 320-point cell with a 20-point accessory leaves content 280 wide,
  // starting at 20.
  double indent = indentationLevel * indentationWidth;
  contentView_->setFrame(Rect(indent, 0, b.width() - accessory - indent, b.height()));

  Rect c = contentView_->bounds();
  double x = 10;
  imageView_->hidden = !imageView_->currentImage();
  if (!imageView_->hidden) {
    // A square as tall as the row: at 44 points the text starts at 54.
    imageView_->setFrame(Rect(0, 0, c.height(), c.height()));
    x = c.height() + 10;
  }
  double w = std::max(0.0, c.width() - x - 10);
  switch (style_) {
    case TableViewCellStyle::Default:
      textLabel_->setFrame(Rect(x, 0, w, c.height()));
      break;
    case TableViewCellStyle::Subtitle: {
      bool hasDetail = !detailTextLabel_->text.empty();
      // At 44 points the title spans 2 to 24.2 and the detail 24.2 to 42. Without detail text the
      // title takes the full height.
      double th = hasDetail ? c.height() * 0.55 : c.height();
      textLabel_->setFrame(Rect(x, hasDetail ? 2 : 0, w, hasDetail ? th - 2 : th));
      detailTextLabel_->setFrame(Rect(x, th, w, c.height() - th - 2));
      break;
    }
    case TableViewCellStyle::Value1:
      textLabel_->setFrame(Rect(x, 0, w * 0.55, c.height()));
      detailTextLabel_->setFrame(Rect(x + w * 0.55, 0, w * 0.45, c.height()));
      break;
    case TableViewCellStyle::Value2:
      // A fixed 67-point title column and a 6-point gap; the clamp stops a narrow cell giving the
      // detail a negative width.
      textLabel_->setFrame(Rect(x, 0, 67, c.height()));
      detailTextLabel_->setFrame(Rect(x + 73, 0, std::max(0.0, w - 73), c.height()));
      break;
  }
  // Decided afresh on each pass, so a label given text later appears at the next layout.
  textLabel_->hidden = textLabel_->text.empty();
  if (detailTextLabel_) detailTextLabel_->hidden = detailTextLabel_->text.empty();
}

std::string TableViewCell::dumpDetails() const {
  std::string d;
  switch (accessoryType) {
    case TableViewCellAccessoryType::DisclosureIndicator: d = ">"; break;
    case TableViewCellAccessoryType::DetailDisclosureButton: d = "(>)"; break;
    case TableViewCellAccessoryType::Checkmark: d = "checkmark"; break;
    case TableViewCellAccessoryType::None: break;
  }
  // The space is added only after an accessory mark: "> selected", but plain "selected" without
  // one.
  if (selected_) d += d.empty() ? "selected" : " selected";
  return d;
}

}  // namespace platform

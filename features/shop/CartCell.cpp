/*
 * Builds the cart row in code and passes its button taps on. createCartCellWithOwner gets a cell
 * from the layout registry by name and attaches the delegate; a tap on either button then runs
 * clickButton, which reports to that delegate. The cell changes no cart data itself: it hands
 * itself over with the tap, so the receiver can read the hidden id and the typed quantity from its
 * fields.
 */
#include "features/shop/CartCell.h"

#include "framework/content/StringsBundle.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

CartCell::CartCell() : TableViewCell(platform::TableViewCellStyle::Default, "CartCell") {}

std::shared_ptr<platform::View> CartCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<CartCell>();
  cell->setFrame(platform::Rect(0, 0, 320, kRowHeight));
  cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
  const auto& content = cell->contentView();
  cell->lblId = std::make_shared<platform::Label>(platform::Rect(0, 0, 0, 0));
  cell->lblId->hidden = true;
  content->addSubview(cell->lblId);
  cell->img = std::make_shared<platform::ImageView>(platform::Rect(10, 5, 140, 40));
  cell->img->contentMode = platform::ContentMode::ScaleAspectFit;
  content->addSubview(cell->img);
  cell->lblName = std::make_shared<platform::Label>(platform::Rect(160, 5, 150, 20));
  cell->lblName->font = platform::Font::boldSystemFont(14);
  // Name and price grow with the row while the buttons shift: widening the content from 320 to 768
  // points takes this label from 150 to 598 wide and Remove from x = 230 to 678.
  cell->lblName->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(cell->lblName);
  cell->lblPrice = std::make_shared<platform::Label>(platform::Rect(160, 27, 150, 18));
  cell->lblPrice->font = platform::Font::systemFont(13);
  cell->lblPrice->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(cell->lblPrice);
  cell->lblQuantity = std::make_shared<platform::Label>(platform::Rect(10, 55, 70, 30));
  cell->lblQuantity->font = platform::Font::systemFont(13);
  cell->lblQuantity->text = localizedString("Quantity");
  content->addSubview(cell->lblQuantity);
  cell->txtQuantity = std::make_shared<platform::TextField>(platform::Rect(80, 55, 50, 30));
  cell->txtQuantity->borderStyle = platform::TextBorderStyle::RoundedRect;
  cell->txtQuantity->keyboardType = platform::KeyboardType::NumberPad;
  // Done ends the typing; Update then takes the number.
  cell->txtQuantity->returnKeyType = platform::ReturnKeyType::Done;
  // The field keeps this handler, so a strong pointer to the field inside it would form a cycle
  // and neither would be freed.
  std::weak_ptr<platform::TextField> weakField = cell->txtQuantity;
  cell->txtQuantity->addTarget(platform::ControlEvent::EditingDidEndOnExit, [weakField] {
    if (auto field = weakField.lock()) field->resignFirstResponder();
  });
  content->addSubview(cell->txtQuantity);

  std::weak_ptr<CartCell> weakCell = cell;
  // The lambda's reference captures are good only during this function; the tap handler outlives
  // it and therefore copies weak pointers. The cell holds the button and the button its handler,
  // so a strong pointer to the cell would keep all three alive.
  auto makeButton = [&](const std::string& title, platform::Rect frame) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, frame);
    button->setTitle(title);
    std::weak_ptr<platform::Button> weakButton = button;
    button->addTarget(platform::ControlEvent::TouchUpInside, [weakCell, weakButton] {
      auto c = weakCell.lock();
      auto b = weakButton.lock();
      if (c && b) c->clickButton(*b);
    });
    // On a wide row the buttons keep to the right edge; the name takes the room.
    button->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
    content->addSubview(button);
    return button;
  };
  cell->btnUpdate = makeButton(localizedString("Update"), platform::Rect(140, 55, 80, 30));
  cell->btnRemove = makeButton(localizedString("Remove"), platform::Rect(230, 55, 80, 30));
  return cell;
}

std::shared_ptr<CartCell> CartCell::createCartCellWithOwner(platform::Responder& owner,
                                                            const std::shared_ptr<CartCellDelegate>& delegate) {
  // The result is null when the registry yields nothing or a view of another type, so callers have
  // to check it.
  auto cell = std::dynamic_pointer_cast<CartCell>(platform::LayoutRegistry::shared().load(kInterfaceFile, owner));
  // The cell holds its delegate weakly, so someone else must keep it alive for taps to be
  // reported.
  if (cell) cell->delegate = delegate;
  return cell;
}

// Each property is set for both cases, so a row shown with a note earlier returns to its one-line
// form when called without one.
void CartCell::showPrice(const std::string& price, const std::string& note) {
  if (!lblPrice) return;
  // Two smaller lines fit between the name and the quantity row.
  lblPrice->numberOfLines = note.empty() ? 1 : 2;
  lblPrice->font = platform::Font::systemFont(note.empty() ? 13 : 12);
  const platform::Rect frame = lblPrice->frame();
  // With a note the label runs from 25 to 55, exactly where the quantity row begins; without one
  // it ends at 45. The x and width are taken from the present frame, as resizing may have widened
  // the label.
  lblPrice->setFrame(platform::Rect(frame.x(), note.empty() ? 27 : 25, frame.width(), note.empty() ? 18 : 30));
  lblPrice->text = note.empty() ? price : price + "\n" + note;
}

// Buttons are compared by address, and any button other than btnRemove counts as Update. The
// locked pointer keeps the delegate alive until BtnClicked returns.
void CartCell::clickButton(const platform::Button& button) {
  auto d = delegate.lock();
  if (!d) return;
  // Told apart by which button it is, not by its title, which a translation changes.
  CartButtonKind kind = &button == btnRemove.get() ? CartButtonKind::Remove : CartButtonKind::Update;
  d->BtnClicked(*this, kind, button.titleForState(platform::ControlStateNormal));
}

}  // namespace zv

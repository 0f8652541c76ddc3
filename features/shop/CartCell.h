// A cart row of the order review (interface file "CartCell"): the product's
// id (hidden; read back to know the row's product), name, price, picture and
// an editable quantity with Update and Remove buttons, which tell the row's
// delegate which of the two was tapped.
#pragma once
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace zv {

class CartCell;

enum class CartButtonKind { Update, Remove };

class CartCellDelegate {
 public:
  virtual ~CartCellDelegate() = default;
  // title: the tapped button's (translated) title; kind says which it is.
  virtual void BtnClicked(CartCell& cell, CartButtonKind kind, const std::string& title) = 0;
};

class CartCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(CartCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "CartCell";
  // Its content ends at 85 points; a taller row would let one row show at a time.
  static constexpr double kRowHeight = 90;
  CartCell();

  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
  static std::shared_ptr<CartCell> createCartCellWithOwner(platform::Responder& owner,
                                                           const std::shared_ptr<CartCellDelegate>& delegate);
  // The action of both buttons; nothing when the delegate is gone.
  void clickButton(const platform::Button& button);
  // The row's price, and under it, when not empty, a word about its payment
  // (a row an open payment guards): the price stays in sight either way.
  void showPrice(const std::string& price, const std::string& note = "");

  std::shared_ptr<platform::Label> lblId;
  std::shared_ptr<platform::Label> lblName;
  std::shared_ptr<platform::Label> lblPrice;
  std::shared_ptr<platform::Label> lblQuantity;
  std::shared_ptr<platform::ImageView> img;
  std::shared_ptr<platform::TextField> txtQuantity;
  std::shared_ptr<platform::Button> btnUpdate;
  std::shared_ptr<platform::Button> btnRemove;
  std::weak_ptr<CartCellDelegate> delegate;
};

}  // namespace zv

// A push button: title, title colour, image and background image per
// control state. The title and image are drawn through the titleLabel and
// imageView subviews, which layout keeps in step with the state; a renderer
// draws the background image itself (a stretchable image keeps its caps).
#pragma once
#include <map>
#include <memory>
#include <optional>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform {

class Image;

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
 public:
  ZV_CLASS_NAME(Button, Control)
  explicit Button(ButtonType type = ButtonType::Custom);
  Button(ButtonType type, Rect frame);
  static std::shared_ptr<Button> withType(ButtonType type);

  ButtonType buttonType() const { return type_; }

  // Per-state values fall back to the normal state's.
  void setTitle(const std::string& title, unsigned state = ControlStateNormal);
  void setTitleColor(Color color, unsigned state = ControlStateNormal);
  void setTitleShadowColor(Color color, unsigned state = ControlStateNormal);
  void setImage(std::shared_ptr<Image> image, unsigned state = ControlStateNormal);
  void setBackgroundImage(std::shared_ptr<Image> image, unsigned state = ControlStateNormal);
  std::string titleForState(unsigned state) const;
  std::optional<Color> titleColorForState(unsigned state) const;
  std::shared_ptr<Image> imageForState(unsigned state) const;
  std::shared_ptr<Image> backgroundImageForState(unsigned state) const;

  std::string currentTitle() const { return titleForState(state()); }
  Color currentTitleColor() const;
  std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
  std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  std::string dumpDetails() const override;

  EdgeInsets contentEdgeInsets;
  EdgeInsets titleEdgeInsets;
  EdgeInsets imageEdgeInsets;
  bool adjustsImageWhenHighlighted = true;
  bool showsTouchWhenHighlighted = false;

 private:
  template <class T>
  static std::optional<T> lookup(const std::map<unsigned, T>& m, unsigned state);
  void setUp();

  ButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, Color> titleShadowColors_;
  std::map<unsigned, std::shared_ptr<Image>> images_;
  std::map<unsigned, std::shared_ptr<Image>> backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
};

}  // namespace platform

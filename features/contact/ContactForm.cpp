#include "features/contact/ContactForm.h"

#include "framework/helpers/Commons.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

using platform::Rect;

ContentRequest::Args ContactForm::feedArgs(int tabId) { return ContentRequest::standardArgs(tabId); }

std::shared_ptr<AsyncImageView> ContactForm::startBackground(const platform::Value& item,
                                                             platform::ViewController& screen,
                                                             const std::shared_ptr<platform::ImageView>& imageView,
                                                             const std::weak_ptr<AsyncImageViewDelegate>& delegate,
                                                             int tag, bool highPriority) {
  const platform::Value* image = platform::find(item, "image");
  if (!image || !image->is_string()) return nullptr;
  const std::string& picture = image->get_ref<const std::string&>();
  Rect b = screen.view()->bounds();
  Rect whole(0, 0, b.width(), b.height());
  if (ContentRequest::holdsInlineImage(picture)) {
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(picture)) {
      std::weak_ptr<platform::ImageView> target = imageView;
      decodeImageData(std::move(*bytes), [target, whole](std::shared_ptr<platform::Image> decoded) {
        if (auto view = target.lock()) {
          view->image = decoded;
          view->setFrame(whole);
        }
      });
    }
    return nullptr;
  }
  auto loader = std::make_shared<AsyncImageView>(whole, false);
  loader->tag = tag;
  loader->backgroundColor = platform::Color::clear();
  loader->highPirorityQueue = highPriority;
  loader->delegate = delegate;
  loader->loadImageFromURL(picture);
  return loader;
}

void ContactForm::takeBackground(AsyncImageView& loader, platform::ViewController& screen,
                                 const std::shared_ptr<platform::ImageView>& imageView) {
  if (imageView) {
    if (loader.myImageView) imageView->image = loader.myImageView->image;
    Rect b = screen.view()->bounds();
    imageView->setFrame(Rect(0, 0, b.width(), b.height()));
  }
  loader.delegate.reset();
}

void ContactForm::customButtonImage(const platform::Value& item,
                                    std::function<void(std::shared_ptr<platform::Image>)> done) {
  auto root = rootController();
  const platform::Value* custom = platform::find(item, "CustomButton");
  if ((root && root->customButtonImage) || !custom || custom->is_null()) {
    done(root ? root->customButtonImage : nullptr);
    return;
  }
  std::string text = platform::stringValue(*custom);
  if (!ContentRequest::holdsInlineImage(text)) {
    done(nullptr);
    return;
  }
  auto bytes = MyBase64Decoder::dataWithBase64EncodedString(text);
  if (!bytes) {
    done(nullptr);
    return;
  }
  decodeImageData(std::move(*bytes), std::move(done));
}

void ContactForm::setReservationBackground(const std::shared_ptr<platform::Button>& button) {
  if (!button) return;
  auto tint = ObjectStore::objectStore().get<platform::Color>("ButtonBgColor");
  std::weak_ptr<platform::Button> weak = button;
  decodeBundleImage("reservation-button.png", [weak, tint](std::shared_ptr<platform::Image> base) {
    if (!base) return;
    decodeBundleImage("fog-reservation.png", [weak, tint, base](std::shared_ptr<platform::Image> fog) {
      auto b = weak.lock();
      // A custom button picture that came first stays.
      if (!b || b->backgroundImageForState(platform::ControlStateNormal)) return;
      auto tinted = Commons::imageWithOverlayColor(tint, base);
      b->setBackgroundImage(fog ? Commons::mergeImage(tinted, fog) : tinted);
    });
  });
}

}  // namespace zv

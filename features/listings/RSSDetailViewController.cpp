/*
 * Shows one article's date, title and summary over a background picture, with a button that opens
 * the full article in a web screen. Loading the view fills the outlets, viewDidLoad then applies
 * the stored colours and tinted images, and populateData writes the texts from detailData, which
 * must be set beforehand. Appearing and disappearing hide and restore the advertisement under one
 * shared condition.
 */
#include "features/listings/RSSDetailViewController.h"

#include "framework/screens/ListRows.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/WebViewController.h"
#include "framework/store/ObjectStore.h"

namespace zv {

RSSDetailViewController::RSSDetailViewController() : ViewController(kInterfaceFile) {}

std::shared_ptr<platform::View> RSSDetailViewController::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 416));
  view->backgroundColor = platform::Color::whiteColor();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;

  // Added first, so it lies behind the other views; aspect fill may overflow the frame, which is
  // why it is clipped.
  auto background = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 320, 416));
  background->contentMode = platform::ContentMode::ScaleAspectFill;
  background->clipsToBounds = true;
  background->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(background);

  auto box = std::make_shared<platform::ImageView>(platform::Rect(10, 10, 300, 30));
  box->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  view->addSubview(box);
  // Lies over the box and is inset by 10 on either side: the box spans 10 to 310, the label 20 to
  // 300.
  auto date = std::make_shared<platform::Label>(platform::Rect(20, 10, 280, 30));
  date->font = platform::Font::boldSystemFont(13);
  date->backgroundColor = platform::Color::clear();
  date->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  view->addSubview(date);

  auto title = std::make_shared<platform::Label>(platform::Rect(10, 48, 300, 48));
  title->font = platform::Font::boldSystemFont(17);
  title->numberOfLines = 2;
  title->backgroundColor = platform::Color::clear();
  title->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  view->addSubview(title);

  auto text = VerticallyAlignedLabel::fromInterfaceFile(platform::Rect(10, 102, 300, 240));
  text->font = platform::Font::systemFont(14);
  // Zero lifts the line limit, so the summary may use the label's full height.
  text->numberOfLines = 0;
  text->backgroundColor = platform::Color::clear();
  text->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(text);

  // The flexible top margin keeps the button at the bottom as the view grows, while the summary
  // above takes up the extra height.
  auto read = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(10, 356, 300, 44));
  read->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  view->addSubview(read);

  if (auto* screen = dynamic_cast<RSSDetailViewController*>(&owner)) {
    screen->backgroundImageView = background;
    screen->imgDateBox = box;
    screen->lblBlogDate = date;
    screen->lblBlogTitle = title;
    screen->lblBlogDetailText = text;
    screen->btnReadArticle = read;
    // The screen holds the button and the button holds this handler, so a strong pointer here
    // would form a cycle and keep the screen alive. If the screen is gone, the tap does nothing.
    std::weak_ptr<RSSDetailViewController> weak = screen->sharedAs<RSSDetailViewController>();
    read->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->readArticle();
    });
  }
  return view;
}

void RSSDetailViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  auto& store = ObjectStore::objectStore();
  auto buttonText = store.get<platform::Color>("ButtonTextColor");
  auto featureText = store.get<platform::Color>("FeatureTextColor");
  // Colours the settings never gave stay the interface file's.
  auto given = [](platform::Color c) { return c.a > 0; };
  if (imgDateBox) imgDateBox->image = listings::buttonTinted("dateTitleBox.png");
  if (btnReadArticle) {
    btnReadArticle->setBackgroundImage(listings::buttonTinted("readArticleButton.png"));
    btnReadArticle->setTitle(localizedString("READ THE WHOLE ARTICLE"));
    btnReadArticle->setTitleColor(given(buttonText) ? buttonText : platform::Color::whiteColor());
  }
  // Date and button share one text colour, falling back to white, since both sit on images tinted
  // the same way.
  if (lblBlogDate) lblBlogDate->textColor = given(buttonText) ? buttonText : platform::Color::whiteColor();
  // There is no fallback here: without a feature colour, the title and summary keep the colours
  // they were built with.
  if (given(featureText)) {
    if (lblBlogTitle) lblBlogTitle->textColor = featureText;
    if (lblBlogDetailText) lblBlogDetailText->textColor = featureText;
  }
}

void RSSDetailViewController::populateData(const std::shared_ptr<platform::Image>& picture) {
  view();  // the outlets
  if (lblBlogDate) lblBlogDate->text = platform::stringValue(detailData, "subtitle");
  if (lblBlogTitle) lblBlogTitle->text = platform::stringValue(detailData, "title");
  if (lblBlogDetailText) lblBlogDetailText->text = platform::stringValue(detailData, "summary");
  // A null picture clears the background, so an earlier one does not linger.
  if (backgroundImageView) backgroundImageView->image = picture;
}

void RSSDetailViewController::readArticle() {
  auto page = std::make_shared<WebViewController>();
  // Set before it shows: a pushed screen appears at once and loads then.
  page->strURL = platform::stringValue(detailData, "link");
  listings::openScreen(*this, page);
}

// The advertisement is hidden only for an older version of the app, or when there is no shell to
// ask; otherwise it is left alone.
void RSSDetailViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  auto shell = appDelegate();
  if (shell && !shell->olderVersionOfApp()) return;
  if (auto root = rootController()) root->hideAdView();
}

void RSSDetailViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  auto shell = appDelegate();
  // The same test as on appearing, so the advertisement is brought back only where this screen
  // would have hidden it.
  if (shell && !shell->olderVersionOfApp()) return;
  if (auto root = rootController()) root->showAdView();
}

// Releases the outlets along with the view. They are null from here until the layout is loaded
// again, which is why the methods above test them before use.
void RSSDetailViewController::viewDidUnload() {
  ViewController::viewDidUnload();
  lblBlogTitle.reset();
  lblBlogDetailText.reset();
  lblBlogDate.reset();
  backgroundImageView.reset();
  btnReadArticle.reset();
  imgDateBox.reset();
}

}  // namespace zv

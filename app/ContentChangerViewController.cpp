/*
 * Shows a form that switches the running app to another app's content. buildLayout makes the views
 * and ties them to the controller; the feed's reply in detailData then supplies the background and
 * the button art. loadDemo takes the first field as the app code or, when a password is given, has
 * postLogin fetch the code from the server. Either way doLoad stores the code and makes the shell
 * rebuild the interface, which may release this very screen. The network indicator goes on in
 * viewDidLoad and has to be switched off on each way the feed can end.
 */
#include "app/ContentChangerViewController.h"

#include <algorithm>

#include "app/RootViewController.h"
#include "app/ShellOperations.h"
#include "framework/content/AMCache.h"
#include "framework/shell/AppShell.h"
#include "framework/settings/BuildSettings.h"
#include "framework/content/ContentRequest.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace zv {

using platform::Color;
using platform::Rect;
using platform::UserDefaults;
using platform::Value;

namespace {

constexpr const char* kPhoneLayout = "ContentChangerViewController";
constexpr const char* kTabletLayout = "ContentChangerViewController-iPad";
// The settings record's AppName of the maker's own app, which shows the
// loader as a panel of its own.
constexpr const char* kMakersAppName = "ZembraVaru";

// Zero lines means as many as the text needs.
std::shared_ptr<platform::Label> makeLabel(Rect frame, double size, int lines) {
  auto label = std::make_shared<platform::Label>(frame);
  label->font = platform::Font::boldSystemFont(size);
  label->numberOfLines = lines;
  label->textAlignment = platform::TextAlignment::Center;
  return label;
}

std::shared_ptr<platform::TextField> makeField(Rect frame, int tag) {
  auto field = std::make_shared<platform::TextField>(frame);
  field->tag = tag;
  field->borderStyle = platform::TextBorderStyle::RoundedRect;
  field->backgroundColor = Color::whiteColor();
  // Codes, addresses and passwords must stay as typed, so the keyboard neither capitalises nor
  // corrects them.
  field->autocapitalizationType = platform::TextAutocapitalizationType::None;
  field->autocorrection = false;
  field->clearButtonMode = platform::TextFieldViewMode::WhileEditing;
  return field;
}

// The form sits in the panel that pops in when the maker's own app shows
// it; elsewhere the panel lies on the background image.
std::shared_ptr<platform::View> buildLayout(platform::Responder& owner, bool pad) {
  // Null for an owner of another class, which then gets the bare view without outlets or actions.
  auto* screen = dynamic_cast<ContentChangerViewController*>(&owner);
  Rect frame = platform::Screen::main().applicationFrame();
  // Subviews are placed relative to their parent, so the screen frame's offset is left out.
  Rect bounds(0, 0, frame.width(), frame.height());

  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = Color::darkGray();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;

  auto background = std::make_shared<platform::ImageView>(bounds);
  background->contentMode = platform::ContentMode::ScaleAspectFill;
  background->clipsToBounds = true;
  view->addSubview(background);

  const double width = pad ? 440 : 280;
  // Vertical positions and heights are multiplied by this: the code field lies at y = 100 on a
  // phone and at 140 on a tablet. The panel is 280 by 400 or 440 by 560.
  const double scale = pad ? 1.4 : 1.0;
  auto panel = std::make_shared<platform::View>(Rect((bounds.width() - width) / 2, pad ? 160 : 24, width, 400 * scale));
  // Flexible margins on both sides keep the panel centred at a fixed width.
  panel->autoresizingMask =
      platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleRightMargin;
  view->addSubview(panel);

  auto header = makeLabel(Rect(0, 0, width, 64 * scale), 17 * scale, 0);
  auto codeLabel = makeLabel(Rect(0, 76 * scale, width, 21 * scale), 15 * scale, 1);
  auto demo = makeField(Rect(0, 100 * scale, width, 31 * scale), ContentChangerViewController::kDemoFieldTag);
  demo->keyboardType = platform::KeyboardType::EmailAddress;
  // The return key type is more than a caption: textFieldShouldReturn reads it to choose between
  // moving on and submitting.
  demo->returnKeyType = platform::ReturnKeyType::Next;
  auto passwordLabel = makeLabel(Rect(0, 142 * scale, width, 21 * scale), 15 * scale, 1);
  auto password = makeField(Rect(0, 166 * scale, width, 31 * scale), ContentChangerViewController::kPasswordFieldTag);
  password->secureTextEntry = true;
  password->returnKeyType = platform::ReturnKeyType::Go;
  auto button =
      std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(0, 216 * scale, width, 44 * scale));
  button->backgroundColor = Color::white(0.2);
  auto bottom = makeLabel(Rect(0, 276 * scale, width, 80 * scale), 14 * scale, 0);
  // A small corner control for support staff: back to the test app.
  auto reset = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(width - 44, 356 * scale, 44, 44));
  reset->tag = ContentChangerViewController::kResetTag;
  reset->accessibilityLabel = "Reset demo";
  for (auto& v : std::initializer_list<std::shared_ptr<platform::View>>{header, codeLabel, demo, passwordLabel,
                                                                        password, button, bottom, reset})
    panel->addSubview(v);

  // Built but not shown here; loadView makes it the screen's view when the maker's own app is
  // running.
  auto preview = std::make_shared<platform::View>(frame);
  preview->backgroundColor = Color::rgba(0.13, 0.16, 0.21);
  preview->autoresizingMask = view->autoresizingMask;

  if (!screen) return view;
  screen->imgBackground = background;
  screen->animationView = panel;
  screen->previewAppView = preview;
  screen->lbl_ContentChanger_HeaderTitle = header;
  screen->lbl_ContentChanger_appcode = codeLabel;
  screen->lbl_ContentChanger_password = passwordLabel;
  screen->lbl_ContentChanger_bottomText = bottom;
  screen->txtDemo = demo;
  screen->txtPassword = password;
  screen->btnChange = button;
  auto delegate = screen->sharedAs<platform::TextFieldDelegate>();
  demo->setDelegate(delegate);
  password->setDelegate(delegate);
  // The screen holds the button and the view tree that holds the reset control, so strong
  // references in the actions would form a cycle.
  std::weak_ptr<ContentChangerViewController> weak = screen->sharedAs<ContentChangerViewController>();
  button->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->loadDemo();
  });
  reset->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->reset();
  });
  return view;
}

std::string trimmed(const std::string& text) {
  const char* space = " \t\r\n\f\v";
  auto begin = text.find_first_not_of(space);
  if (begin == std::string::npos) return "";
  // The length is last - begin + 1: for " ab\n" begin is 1 and last is 2, which gives two
  // characters, "ab".
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

std::shared_ptr<platform::Image> inlineImage(const std::string& base64) {
  auto bytes = MyBase64Decoder::dataWithBase64EncodedString(base64);
  // Text that the decoder cannot turn into bytes gives nullptr, which the callers take as a reason
  // to keep the present look.
  return bytes ? platform::Image::fromData(*bytes) : nullptr;
}

Rect screenRect() {
  // This is the whole screen, whereas the layout above is built from the application frame.
  Rect bounds = platform::Screen::main().bounds();
  return Rect(0, 0, bounds.width(), bounds.height());
}

void showNetworkActivity(bool on) { platform::Application::shared().setNetworkActivityIndicatorVisible(on); }

}  // namespace

// --- creation

void ContentChangerViewController::registerInterfaceFiles() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(kPhoneLayout, [](platform::Responder& owner) { return buildLayout(owner, false); });
  layouts.add(kTabletLayout, [](platform::Responder& owner) { return buildLayout(owner, true); });
}

void ContentChangerViewController::registerClass() {
  registerInterfaceFiles();
  TabScreenRegistry::add<ContentChangerViewController>(
      [](ContentChangerViewController& screen, const TabScreenRegistry::Tab& tab) {
        // The tab number has to be set before the view loads, because viewDidLoad puts it into
        // feedArgs.
        screen.tab_id = static_cast<int>(tab.tab_id());
      },
      [] { return create(); });
}

std::shared_ptr<ContentChangerViewController> ContentChangerViewController::create() {
  // Checking the phone layout is enough, since both layouts are registered together.
  if (!platform::LayoutRegistry::shared().contains(kPhoneLayout)) registerInterfaceFiles();
  return std::make_shared<ContentChangerViewController>(platform::Screen::main().isPad() ? kTabletLayout
                                                                                         : kPhoneLayout);
}

ContentChangerViewController::ContentChangerViewController(std::string interfaceFile)
    : AMDetailViewController(std::move(interfaceFile)) {
  // A navigation controller looks at this flag when the screen is pushed, so setting it in
  // viewDidLoad alone could be too late.
  hidesBottomBarWhenPushed = true;
}

ContentChangerViewController::~ContentChangerViewController() { releaseBackgroundLoader(); }

// --- set-up

void ContentChangerViewController::viewDidLoad() {
  applyTexts();
  // The feed's arguments and address are filled in before the base class's viewDidLoad, which
  // therefore comes last.
  feedArgs = ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg);
  feedURL = ContentRequest::address("changer");
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  hidesBottomBarWhenPushed = true;
  // Switched off again by populateFromDetail, didFailWithError or connectionDidFinishLoading.
  showNetworkActivity(true);
  if (isMakersOwnApp()) popInPreviewPanel();
  AMDetailViewController::viewDidLoad();
}

bool ContentChangerViewController::isMakersOwnApp() {
  return platform::stringValue(UserDefaults::standard().objectForKey(kSettings), "AppName") == kMakersAppName;
}

void ContentChangerViewController::loadView() {
  AMDetailViewController::loadView();
  // In other apps the layout's own view stays, with the panel lying on the background image.
  if (!isMakersOwnApp() || !previewAppView || !animationView) return;
  previewAppView->setFrame(view()->frame());
  // Adding the panel here takes it out of the layout's first view. The background image view stays
  // behind in that view, which setView then replaces.
  previewAppView->addSubview(animationView);
  setView(previewAppView);
}

void ContentChangerViewController::applyTexts() {
  Color text = ObjectStore::objectStore().get<Color>("FeatureTextColor");
  // Holds references to the outlets, so one loop can fill all four labels. The English text is
  // also the key for the translation.
  struct Caption {
    std::shared_ptr<platform::Label>& label;
    const char* english;
  } captions[] = {
      {lbl_ContentChanger_HeaderTitle, "Enter the code you have been given below to view a demo"},
      {lbl_ContentChanger_appcode, "App Code"},
      {lbl_ContentChanger_password, "Password"},
      {lbl_ContentChanger_bottomText, "Once viewing a demo you can return to this app by shaking your device."},
  };
  for (auto& caption : captions) {
    // Outlets are null when the layout was built for another owner and after viewDidUnload.
    if (!caption.label) continue;
    caption.label->text = localizedString(caption.english);
    caption.label->textColor = text;
  }
  if (txtDemo) txtDemo->placeholder = localizedString("Email Address");
  if (txtPassword) txtPassword->placeholder = localizedString("Password");
  if (btnChange) {
    btnChange->setTitle(localizedString("Load Demo"));
    btnChange->setTitleColor(ObjectStore::objectStore().get<Color>("ButtonTextColor"));
  }
}

void ContentChangerViewController::popInPreviewPanel() {
  // The panel's parent is previewAppView only after loadView has moved it there; otherwise there
  // is nothing to pop in.
  if (!animationView || animationView->superview() != previewAppView) return;
  // Grows from half size past its own and settles, fading in: 0.4 s in all.
  auto panel = animationView;
  panel->transform = platform::AffineTransform::scale(0.5, 0.5);
  panel->alpha = 0;
  // The two stages add up to the whole: 0.24 s to grow from 0.5 to 1.05, then 0.16 s to settle at
  // 1.
  platform::View::animate(
      0.24,
      [panel] {
        panel->transform = platform::AffineTransform::scale(1.05, 1.05);
        panel->alpha = 1;
      },
      [panel](bool) {
        platform::View::animate(0.16, [panel] { panel->transform = platform::AffineTransform::identity(); });
      });
}

bool ContentChangerViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return platform::Screen::main().isPad() && platform::Device::isPortrait(orientation);
}

void ContentChangerViewController::viewDidUnload() {
  releaseBackgroundLoader();
  lbl_ContentChanger_HeaderTitle.reset();
  lbl_ContentChanger_appcode.reset();
  lbl_ContentChanger_password.reset();
  lbl_ContentChanger_bottomText.reset();
  previewAppView.reset();
  animationView.reset();
  AMDetailViewController::viewDidUnload();
}

// The delegate is cleared before the reference is dropped, because a loader that something else
// still holds could otherwise report to this screen later.
void ContentChangerViewController::releaseBackgroundLoader() {
  if (!backgroundImageView) return;
  backgroundImageView->delegate.reset();
  backgroundImageView.reset();
}

// --- the feed

void ContentChangerViewController::populateFromDetail() {
  // Only an object whose sole key is "error" counts as failed. A reply with an error next to other
  // fields is still applied.
  const bool failed = detailData.is_object() && detailData.size() == 1 && platform::has(detailData, "error");
  if (failed) return;
  if (const Value* image = platform::find(detailData, "image")) applyBackground(*image);
  applyButtonArt();
  showNetworkActivity(false);
}

// A failed feed load keeps the interface file's look, but the activity
// indicator must not claim a load that has ended.
void ContentChangerViewController::didFailWithError(const platform::Error& error) {
  AMDetailViewController::didFailWithError(error);
  // Checked after the base class has dealt with the error; a download still under way keeps the
  // indicator on.
  if (!activeDownload) showNetworkActivity(false);
}

void ContentChangerViewController::connectionDidFinishLoading() {
  AMDetailViewController::connectionDidFinishLoading();
  if (!activeDownload) showNetworkActivity(false);
}

// The value is either an inline image, decoded on the spot, or an address that is loaded in the
// background. An empty value, or an inline one that does not decode, leaves the current background
// in place.
void ContentChangerViewController::applyBackground(const Value& image) {
  std::string text = platform::stringValue(image);
  if (ContentRequest::holdsInlineImage(text)) {
    auto picture = inlineImage(text);
    if (!picture || !imgBackground) {
      platform::logWarning("The preview loader's inline background is no image; keeping the interface's own");
      return;
    }
    imgBackground->image = picture;
    imgBackground->setFrame(screenRect());
    return;
  }
  if (text.empty()) return;
  // The old loader is let go first, so a late picture from it cannot replace the new one.
  releaseBackgroundLoader();
  auto loader = std::make_shared<AsyncImageView>(screenRect(), false);
  // Delegate and tag are set before the load starts, since finishedLoadingAnImage ignores loaders
  // with another tag. The loader is not added to a view here: only its picture is used, copied
  // into imgBackground.
  loader->delegate = weakAs<AsyncImageViewDelegate>();
  loader->tag = kBackgroundLoaderTag;
  loader->backgroundColor = Color::clear();
  backgroundImageView = loader;
  loader->loadImageFromURL(text);
}

// The root controller's image wins over the feed's CustomButton. A CustomButton that is not inline
// or does not decode leaves the button untouched, while having neither source removes its
// background image.
void ContentChangerViewController::applyButtonArt() {
  if (!btnChange) return;
  std::shared_ptr<platform::Image> art;
  auto root = rootController();
  if (root && root->customButtonImage) {
    art = root->customButtonImage;
  } else if (const Value* custom = platform::find(detailData, "CustomButton")) {
    std::string text = platform::stringValue(*custom);
    if (!ContentRequest::holdsInlineImage(text)) return;
    art = inlineImage(text);
    if (!art) return;
  }
  btnChange->setBackgroundImage(art ? art->stretchable(12, 0) : nullptr);
}

void ContentChangerViewController::finishedLoadingAnImage(AsyncImageView& loader) {
  if (loader.tag != kBackgroundLoaderTag) return;
  // A loader can finish without a picture; the background then stays as it was.
  auto picture = loader.myImageView ? loader.myImageView->image : nullptr;
  if (picture && imgBackground) {
    imgBackground->image = picture;
    imgBackground->setFrame(screenRect());
  }
  // Each loader is heard once; the object itself stays in backgroundImageView until the next
  // release.
  loader.delegate.reset();
}

// --- text fields

bool ContentChangerViewController::textFieldShouldReturn(platform::TextField& field) {
  // Next, on the first field, only moves the cursor to the password. Go, on the password field,
  // submits the form.
  if (field.returnKeyType == platform::ReturnKeyType::Next) {
    if (txtPassword) txtPassword->becomeFirstResponder();
    return true;
  }
  field.resignFirstResponder();
  loadDemo();
  return true;
}

void ContentChangerViewController::endEditing() {
  if (txtDemo) txtDemo->resignFirstResponder();
  if (txtPassword) txtPassword->resignFirstResponder();
}

// --- loading another app

bool ContentChangerViewController::isAppCode(std::string_view text) {
  return !text.empty() && text.size() <= kMaxAppCodeLength && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

void ContentChangerViewController::loadDemo() {
  if (!txtDemo || !txtPassword) return;
  // A load rebuilds the interface this screen belongs to.
  auto keepAlive = shared_from_this();
  // Without a password the first field is itself the app code; with one it is the user name for
  // the login.
  if (txtPassword->text.empty()) {
    doLoad(txtDemo->text);
    return;
  }
  endEditing();
  // This blocks until the server answers or the time limit passes. On failure the form keeps what
  // was typed and the alert names no cause; the details go to the log.
  if (auto code = postLogin()) {
    doLoad(*code);
    return;
  }
  auto alert = std::make_shared<platform::AlertView>(localizedString("Error"), localizedString("There was a problem"),
                                                     nullptr, localizedString("Okay"));
  alert->show();
}

// Asks the content server which app code belongs to the login. Every failure gives nullopt after
// one log line, and those lines carry a status, an error message or a byte count but not the
// fields that were typed.
std::optional<std::string> ContentChangerViewController::postLogin() {
  platform::UrlRequest request;
  request.url = BuildSettings::current().secureURL("/iphone/checkapp.php");
  auto address = platform::Url::parse(request.url);
  // The body holds the password, so the request is dropped unless the address parses and uses
  // https.
  if (!address || address->scheme != "https") {
    platform::logWarning("The login was not sent: the content server's secure address is not https");
    return std::nullopt;
  }
  request.method = "POST";
  request.setHeader("Content-Type", "application/x-www-form-urlencoded");
  const std::pair<const char*, std::string> fields[] = {
      {"user", txtDemo->text},
      {"password", txtPassword->text},
      {"app_code", UserDefaults::standard().stringForKey(kAppCode)},
      {"version", ContentRequest::kVersion},
      {"device", ContentRequest::device()},
  };
  for (const auto& [name, value] : fields) {
    // The separator goes in front of each field but the first: "user=a&password=b". Encoding the
    // values keeps an '&' typed in a password from starting a new field.
    if (!request.body.empty()) request.body += '&';
    request.body += std::string(name) + "=" + platform::formEncode(value);
  }
  request.timeout = kLoginTimeout;
  auto result = platform::UrlConnection::sendSynchronousRequest(request, kLoginTimeout);
  // A missing response counts as a failure even when no error was set, and is logged as "no
  // reply".
  if (result.error || !result.response) {
    platform::logWarning("The login failed: " + (result.error ? result.error->message : std::string("no reply")));
    return std::nullopt;
  }
  if (!platform::isSuccessStatus(result.response->statusCode)) {
    platform::logWarning("The login was refused with status " + std::to_string(result.response->statusCode));
    return std::nullopt;
  }
  // A line end after the code would fail isAppCode, so "shop1\n" is cut to "shop1" first.
  std::string code = trimmed(result.data);
  if (!isAppCode(code)) {
    platform::logWarning("The login's reply is no app code (" + std::to_string(result.data.size()) + " bytes)");
    return std::nullopt;
  }
  return code;
}

// Switches to the given code, whether typed, fetched or the reset's. The cache is purged and the
// code stored before the reload, so that what the shell rebuilds reads the new code. With no shell
// running the code is still stored, but nothing is rebuilt.
void ContentChangerViewController::doLoad(const std::string& code) {
  // The reload may drop the last other reference to this screen, and previewAppView is still used
  // after it.
  auto keepAlive = shared_from_this();
  // Either field left editing in the torn-down interface would take the
  // shake that leaves the preview.
  endEditing();
  AMCache::purgeExpiredItemsFromCache(0);
  UserDefaults::standard().setString(kAppCode, code);
  if (auto shell = ShellOperations::running()) shell->reloadEverything();
  if (previewAppView) previewAppView->hidden = true;
}

// Takes the same path as a demo load, so the cache purge and the rebuild happen here too.
void ContentChangerViewController::reset() { doLoad("test"); }

}  // namespace zv

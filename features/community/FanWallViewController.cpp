/*
 * Shows a wall of comments from the fan_wall feed and lets a signed-in user add one. A load fills
 * detailData, populateFromDetail copies its comments into the list, and the table callbacks build
 * rows from that copy. Adding starts at addComment, which goes through the sign-in sheet when
 * needed and then opens the comment box; postComment sends the text and asks for a fresh load. The
 * wall can sit inside a host page, held weakly in parentView, which is then used to resize the
 * wall and to open other screens. A row's height is stored in its record, so a new list starts
 * with none measured.
 */
#include "features/community/FanWallViewController.h"

#include <cstdio>

#include "features/community/FanCommentViewController.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// The wall: background picture, the comment list over it, and the comment
// box (a bar of Cancel, Clear and Post over the text) at the top, hidden.
std::shared_ptr<platform::View> buildFanWall(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.86, 0.87, 0.9);
  auto* wall = dynamic_cast<FanWallViewController*>(&owner);
  // An owner of another type has none of the members filled in below, so it gets just the plain
  // coloured view.
  if (!wall) return view;
  const double w = frame.width(), h = frame.height();
  wall->imgBackground = std::make_shared<platform::ImageView>(Rect(0, 0, w, h));
  wall->imgBackground->contentMode = platform::ContentMode::ScaleToFill;
  wall->imgBackground->clipsToBounds = true;
  wall->m_tableView = std::make_shared<platform::TableView>(Rect(0, 0, w, h), platform::TableViewStyle::Plain);
  wall->m_tableView->backgroundColor = platform::Color::clear();
  wall->m_tableView->separatorStyle = platform::TableViewCellSeparatorStyle::None;
  const double boxHeight = platform::Device::isPad() ? 260 : 200;
  wall->m_commentView = std::make_shared<platform::View>(Rect(0, 0, w, boxHeight));
  wall->m_commentView->tag = FanWallViewController::kCommentBoxTag;
  wall->m_commentView->backgroundColor = platform::Color::rgba(0.93, 0.93, 0.95);
  // Stays hidden until addComment shows it; cancelComment hides it again.
  wall->m_commentView->hidden = true;
  wall->commentBar = std::make_shared<platform::Toolbar>(Rect(0, 0, w, platform::Toolbar::kHeight));
  wall->m_textComment = std::make_shared<platform::TextView>(
      Rect(8, platform::Toolbar::kHeight + 8, w - 16, boxHeight - platform::Toolbar::kHeight - 16));
  wall->m_textComment->backgroundColor = platform::Color::whiteColor();
  wall->m_textComment->font = platform::Font::systemFont(14);
  wall->m_textComment->layer.cornerRadius = 6;
  wall->m_commentView->addSubview(wall->commentBar);
  wall->m_commentView->addSubview(wall->m_textComment);
  wall->activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  wall->activityIndicator->setFrame(Rect(w / 2 - 10, h / 2 - 10, 20, 20));
  wall->activityIndicator->hidesWhenStopped = true;
  // The list and its background take whatever height the container gives the screen.
  const unsigned fill = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  wall->imgBackground->autoresizingMask = fill;
  wall->m_tableView->autoresizingMask = fill;
  wall->m_commentView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  wall->activityIndicator->autoresizingMask =
      platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleRightMargin |
      platform::ViewAutoresizingFlexibleTopMargin | platform::ViewAutoresizingFlexibleBottomMargin;
  // The order of adding is the stacking order: picture, list, comment box, spinner. Adding the
  // list before the picture would put it underneath.
  view->addSubview(wall->imgBackground);
  view->addSubview(wall->m_tableView);
  view->addSubview(wall->m_commentView);
  view->addSubview(wall->activityIndicator);
  return view;
}

// Reads a field as display text whatever type the server sent: a string as it is, the integer 12
// as "12", other numbers through stringValue. A missing or null field, a boolean, a list or an
// object gives an empty string, so callers need no checks of their own.
std::string fanWallText(const Value& record, const char* key) {
  const Value* v = platform::find(record, key);
  if (!v || v->is_null()) return "";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<long long>());
  if (v->is_number()) return platform::stringValue(record, key);
  return "";
}

}  // namespace

// Registers the phone and iPad layouts and the row's cell, which profileCell loads by name. The
// sizes are starting frames; the autoresizing masks let the parts follow the container.
void FanWallViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildFanWall(o, Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildFanWall(o, Rect(0, 0, 768, 911)); });
  FanWallTableCell::registerInterfaceFile();
}

FanWallViewController::FanWallViewController() : AMDetailViewController(kPhoneInterfaceFile) {}

FanWallViewController::~FanWallViewController() {
  // The picture loader and the sign-in sheet are shut down with the screen. signIn is checked
  // because it is created in viewDidLoad, which a screen that was never shown may not have
  // reached.
  dropBackgroundLoader();
  if (signIn) signIn->dismissSheet();
}

// Text is both measured and shown at this width. If the two differed, the lines would wrap
// differently and the row height would no longer fit the text.
double FanWallViewController::commentWidth() { return platform::Device::isPad() ? 700 : 228; }

// One picture is shared by the rows. The static pointer is weak, so the picture lives as long as
// something still shows it and is read from the bundle again after that. A failed read is not
// remembered, and the next call tries again.
std::shared_ptr<platform::Image> FanWallViewController::bubblePicture() {
  static std::weak_ptr<platform::Image> kept;
  if (auto picture = kept.lock()) return picture;
  auto bundle = platform::Bundle::mainBundle();
  auto path = bundle ? bundle->pathForResource("textBackground-FanWall", "png") : std::nullopt;
  auto picture = path ? platform::Image::fromFile(*path) : nullptr;
  if (!picture) return nullptr;
  // A top cap of 10 keeps the upper 10 points of the bubble unstretched while the part below grows
  // with the row.
  picture = picture->stretchable(0, 10);
  kept = picture;
  return picture;
}

// Gives null when there is no parent page, when it is gone, or when it is not a FanWallHost, so
// callers test the result before use.
FanWallHost* FanWallViewController::host() const {
  auto page = parentView.lock();
  return page ? dynamic_cast<FanWallHost*>(page.get()) : nullptr;
}

void FanWallViewController::viewDidLoad() {
  if (barbtn_Cancel) barbtn_Cancel->title = localizedString("Cancel");
  if (barbtn_Clear) barbtn_Clear->title = localizedString("Clear");
  if (barbtn_Post) barbtn_Post->title = localizedString("Post");
  wireCommentBox();
  if (m_tableView) {
    m_tableView->setDataSource(sharedAs<platform::TableViewDataSource>());
    m_tableView->setDelegate(sharedAs<platform::TableViewDelegate>());
  }
  // Arguments set beforehand are kept. Otherwise they are built here from tab_id, plus yt_id for a
  // wall opened from YouTube, so tab_id, commingFromYouTube and youtubeId must be set before the
  // view loads.
  if (!feedArgs) {
    if (commingFromYouTube) {
      feedArgs = ContentRequest::standardArgs(
          tab_id, ContentRequest::kAppCodeArg | ContentRequest::kDeviceArg | ContentRequest::kVersionArg,
          {{"yt_id", youtubeId}});
    } else {
      feedArgs = ContentRequest::standardArgs(tab_id);
    }
  }
  feedURL = ContentRequest::address("fan_wall");
  cacheExpiry = 0;
  showsLoadFailure = true;
  logMessages = false;
  // The helper gets a weak reference to this screen, since the screen owns the helper and a strong
  // one would keep both alive. It is created, like the feed settings above, before the base
  // class's viewDidLoad runs.
  signIn = CommunitySignIn::create(weakAs<CommunitySignInHost>(), CommunitySignIn::Form::FanWall);
  AMDetailViewController::viewDidLoad();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
}

void FanWallViewController::wireCommentBox() {
  // The buttons belong to the screen, so their actions hold it weakly; a strong capture would form
  // a cycle and the screen would never be freed.
  std::weak_ptr<FanWallViewController> weak = sharedAs<FanWallViewController>();
  barbtn_Cancel = std::make_shared<platform::BarButtonItem>(localizedString("Cancel"), platform::BarButtonItemStyle::Bordered,
                                                            [weak] {
                                                              if (auto self = weak.lock()) self->cancelComment();
                                                            });
  barbtn_Clear = std::make_shared<platform::BarButtonItem>(localizedString("Clear"), platform::BarButtonItemStyle::Bordered,
                                                           [weak] {
                                                             if (auto self = weak.lock()) self->clearComment();
                                                           });
  barbtn_Post = std::make_shared<platform::BarButtonItem>(localizedString("Post"), platform::BarButtonItemStyle::Done,
                                                          [weak] {
                                                            if (auto self = weak.lock()) self->postComment();
                                                          });
  // The flexible space keeps Cancel at the left and pushes Clear and Post to the right.
  if (commentBar)
    commentBar->setItems({barbtn_Cancel,
                          std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::FlexibleSpace, nullptr),
                          barbtn_Clear, barbtn_Post});
}

void FanWallViewController::viewWillAppear(bool animated) {
  AMDetailViewController::viewWillAppear(animated);
  // Runs at each appearance, so coming back from a comment's replies starts a load too.
  loadData();
}

void FanWallViewController::viewDidAppear(bool animated) {
  AMDetailViewController::viewDidAppear(animated);
  addItem_ = placeAddButton(*this, sharedAs<FanWallViewController>(), true);
  // placeAddButton returns an item just in the tab bar layout. The ad is hidden in that case
  // alone, which matches the condition under which viewDidDisappear shows it again.
  if (addItem_)
    if (auto root = rootController()) root->hideAdView();
}

void FanWallViewController::coverHostPage() {
  auto wall = view();
  wall->setFrame(platform::Device::isPad() ? Rect(0, 0, 768, 1024) : Rect(0, 0, 320, 480));
  // Raising the view works within its superview, so a wall not yet added to a page is only
  // resized.
  if (auto page = wall->superview()) page->bringSubviewToFront(wall.get());
}

// Puts the add button where the current layout has room for it: as the right item of the host's
// navigation bar in the tab bar layout, or in the shell's header otherwise. The result is the bar
// item in the first case and null in the second.
std::shared_ptr<platform::BarButtonItem> FanWallViewController::placeAddButton(platform::ViewController& host,
                                                                              std::weak_ptr<FanWallViewController> wall,
                                                                              bool sheetAtButton) {
  if (tabBarLayout()) {
    auto item = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Add, nullptr);
    // The item owns its action, so the action refers back to the item weakly. With sheetAtButton
    // the item is passed on to addComment, which hands it to the sign-in sheet; without it the
    // sheet gets no sender.
    std::weak_ptr<platform::BarButtonItem> sender = item;
    item->action = [wall, sender, sheetAtButton] {
      if (auto target = wall.lock()) target->addComment(sheetAtButton ? sender.lock() : nullptr);
    };
    host.navigationItem()->rightBarButtonItem = item;
    return item;
  }
  if (auto shell = appDelegate())
    shell->addNavigationBarButtonLeftWithType(kHeaderAddType, "", [wall] {
      if (auto target = wall.lock()) target->addComment();
    });
  return nullptr;
}

void FanWallViewController::viewDidDisappear(bool animated) {
  AMDetailViewController::viewDidDisappear(animated);
  if (tabBarLayout())
    if (auto root = rootController()) root->showAdView();
}

// Takes down the sheet and the picture loader before letting go of the views they work with. The
// bar buttons are made anew by wireCommentBox when the view loads again.
void FanWallViewController::viewDidUnload() {
  if (signIn) signIn->dismissSheet();
  dropBackgroundLoader();
  barbtn_Cancel = barbtn_Clear = barbtn_Post = nullptr;
  m_tableView.reset();
  m_commentView.reset();
  m_textComment.reset();
  commentBar.reset();
  imgBackground.reset();
  AMDetailViewController::viewDidUnload();
}

void FanWallViewController::dropBackgroundLoader() {
  listings::dropLoader(feedPictureLoader);
}

void FanWallViewController::populateFromDetail() {
  const Value* list = platform::find(detailData, "comments");
  // The list is a copy, so the heights that heightForComment writes into the records never reach
  // detailData, and replacing the list drops them all. A reply without a comments array gives an
  // empty table.
  comments = list && list->is_array() ? *list : Value::array();
  // The background goes into imgBackground, which exists once the view has been built, so a reply
  // that arrives earlier skips it.
  if (isViewLoaded()) startFeedPicture(detailData, imgBackground, true);
  if (m_tableView) m_tableView->reloadData();
}

bool FanWallViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  // An iPad turns between the two portrait positions; on a phone every orientation is answered
  // with false.
  return platform::Device::isPad() && (orientation == platform::InterfaceOrientation::Portrait ||
                                       orientation == platform::InterfaceOrientation::PortraitUpsideDown);
}

// --- the comment box

void FanWallViewController::addComment(const std::shared_ptr<platform::BarButtonItem>& sender) {
  // signIn is created in viewDidLoad, so before that there is nothing to ask and no box to show.
  if (!signIn || !isViewLoaded()) return;
  // Without a sign-in this call ends at the sheet. communitySignedIn calls addComment again later,
  // and that second call opens the box.
  if (!signIn->m_loggedIn) {
    signIn->showSignInSheet(sender);
    return;
  }
  // The host page is told to make room before the box appears; cancelComment makes the opposite
  // call.
  if (auto* page = host()) page->increaseHeightOfFanWall();
  if (m_commentView) {
    m_commentView->hidden = false;
    view()->bringSubviewToFront(m_commentView.get());
  }
  if (m_textComment) m_textComment->becomeFirstResponder();
}

// Waits kAfterTwitterDelaySeconds, then goes through the main loop once more before opening the
// box. The screen is held weakly in both steps, so if it is closed meanwhile nothing happens.
void FanWallViewController::addCommentAfterDelay() {
  std::weak_ptr<FanWallViewController> weak = sharedAs<FanWallViewController>();
  platform::RunLoop::main().postAfter(platform::Duration(kAfterTwitterDelaySeconds), [weak] {
    platform::RunLoop::main().post([weak] {
      if (auto self = weak.lock()) self->addComment();
    });
  });
}

void FanWallViewController::clearComment() {
  if (m_textComment) m_textComment->text.clear();
}

// Closes the box but leaves the text in it, so a cancelled draft is there when the box opens
// again. postComment clears the text itself before calling this.
void FanWallViewController::cancelComment() {
  if (m_commentView) m_commentView->hidden = true;
  if (m_textComment) m_textComment->resignFirstResponder();
  if (auto* page = host()) page->descreseHeightOfFanWall();
}

// The hash is made from the same two ids that are sent as fb_id and tw_id, so a change to one must
// be made to the other. Without a sign-in helper the ids and the name are empty; yt_id is added
// just for a YouTube wall.
std::vector<std::pair<std::string, std::string>> FanWallViewController::postFields(const std::string& text) const {
  std::vector<std::pair<std::string, std::string>> fields{
      {"hash", CommunitySignIn::fanWallDigest(signIn ? signIn->m_strFBID : "", signIn ? signIn->m_strTID : "")},
      {"tab_id", std::to_string(tab_id)},
      {"fb_id", signIn ? signIn->m_strFBID : ""},
      {"tw_id", signIn ? signIn->m_strTID : ""},
      {"name", signIn ? signIn->m_strName : ""},
      {"comment", text},
      {"app_code", platform::UserDefaults::standard().stringForKey("appCode")},
  };
  if (commingFromYouTube) fields.emplace_back("yt_id", youtubeId);
  fields.emplace_back("device", ContentRequest::device());
  return fields;
}

// Sends the box's text and ends in one of three ways: added, refused, or unanswered. On the last
// two the box stays open with its text, so the user can press Post again.
void FanWallViewController::postComment() {
  std::string text = m_textComment ? m_textComment->text : "";
  const std::string couldNotSend = communityPostNotSent();
  bool alreadyKept = false;
  // unanswered_ is empty unless the last attempt got no usable answer, and an empty optional
  // equals no string, so a first attempt skips this check. So does an edited text: after "Hello"
  // went unanswered, "Hello!" is sent at once.
  if (unanswered_ == text) {
    // The same comment again after one whose answer never came: the wall is
    // asked first, so a comment the server kept is not posted twice.
    auto shown = wallShows(text);
    // No value means the wall could not be read, so it is still unknown whether the comment was
    // kept. Nothing is sent and unanswered_ stays set, which makes the next attempt ask again.
    if (!shown) {
      showPostAlert("Error", communityPostProblem(couldNotSend), "Okay");
      return;
    }
    alreadyKept = *shown;
  }
  if (!alreadyKept) {
    auto outcome = postCommunityForm(ContentRequest::address("fan_wall_post"), communityFormBody(postFields(text)),
                                     kPostTimeoutSeconds);
    // A refusal is a definite answer, so the remembered text is dropped and the same comment can
    // be sent again without asking the wall first.
    if (outcome.kind == CommunityPostOutcome::Kind::Refused) {
      unanswered_.reset();
      showPostAlert("Error", communityPostProblem(outcome.serverText), "Okay");
      return;
    }
    if (outcome.kind == CommunityPostOutcome::Kind::Failed) {
      // No answer, an error status or a reply that says nothing: nothing
      // says the comment was kept, nor that it was not.
      platform::logWarning("fan wall: the comment's post failed: " + outcome.cause);
      // Remembers the exact text, which makes the next Post of it go through wallShows first.
      unanswered_ = text;
      showPostAlert("Error", communityPostProblem(couldNotSend), "Okay");
      return;
    }
  }
  // Reached both by a comment just accepted and by one found already on the wall; the user sees
  // the same success either way.
  unanswered_.reset();
  showPostAlert("Success", localizedString("Your comment has been added!"), "Thanks");
  clearComment();
  cancelComment();
  reloadAfterPost();
}

// Asks the server afresh, because the comments in memory may date from before the unanswered post.
// The match is on the text together with the signed-in name. The call waits for the reply, up to
// kPostTimeoutSeconds.
std::optional<bool> FanWallViewController::wallShows(const std::string& text) {
  auto reply = ContentRequest::parseReply(
      platform::UrlConnection::sendSynchronousRequest(ContentRequest::feedRequest(detailURL()),
                                                      platform::Duration(kPostTimeoutSeconds))
          .data);
  return communityReplyLists(reply, "comments", text, signIn ? signIn->m_strName : "");
}

void FanWallViewController::reloadAfterPost() {
  // A load already running may have been answered before the new comment was stored. It is left to
  // finish, and the flag makes endOfLoad start another one after it.
  if (activeDownload) {
    reloadWhenLoaded_ = true;
    return;
  }
  loadData();
}

void FanWallViewController::connectionDidFinishLoading() {
  AMDetailViewController::connectionDidFinishLoading();
  // Success and failure both end here, after the base class has dealt with the result, so a reload
  // that was put off is not lost when the running load fails.
  endOfLoad();
}

void FanWallViewController::didFailWithError(const platform::Error& error) {
  AMDetailViewController::didFailWithError(error);
  endOfLoad();
}

void FanWallViewController::endOfLoad() {
  // Reading the flag also clears it, so one request leads to one extra load and not to a chain of
  // them.
  if (!std::exchange(reloadWhenLoaded_, false)) return;
  std::weak_ptr<FanWallViewController> weak = sharedAs<FanWallViewController>();
  // The new load starts from the main loop, once the callbacks of the finished one have returned.
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->loadData();
  });
}

// Title and button are looked up in the strings here, but the message is shown as given, so
// callers pass it already localized.
void FanWallViewController::showPostAlert(const std::string& title, const std::string& message,
                                          const std::string& button) {
  auto alert = std::make_shared<platform::AlertView>(localizedString(title), message, nullptr, localizedString(button));
  alert->show();
}

// --- sign-in

void FanWallViewController::postUserCommentAfterLogin() {
  if (signIn) signIn->adoptFacebookUser();
}

std::shared_ptr<platform::ViewController> FanWallViewController::signInHostingScreen() {
  // A wall inside a page gives that page as the screen to present from; a wall on its own gives
  // itself.
  if (auto page = parentView.lock()) return page;
  return sharedAs<platform::ViewController>();
}

// Takes up the comment that the sign-in sheet interrupted, so the user need not press the add
// button again. After a credentials screen the box is opened with the delay.
void FanWallViewController::communitySignedIn(bool afterCredentialsScreen) {
  if (afterCredentialsScreen)
    addCommentAfterDelay();
  else
    addComment();
}

// False means there is no parent page and nothing was presented, which leaves the choice of
// another presenter to the caller.
bool FanWallViewController::presentFromHost(const std::shared_ptr<platform::ViewController>& screen) {
  auto page = parentView.lock();
  if (!page) return false;
  page->presentModalViewController(screen, true);
  return true;
}

// --- the list

double FanWallViewController::heightForComment(Value& record) {
  // A record that is not an object has no comment to measure and could not take the stored height,
  // so it gets the bare padding.
  if (!record.is_object()) return kRowPadding;
  // The table asks for heights often and measuring text is slow, so the first result is kept in
  // the record. The key's odd spelling must be the same here and where it is written.
  if (platform::find(record, "lenght")) return platform::doubleValue(record, "lenght");
  std::string text = fanWallText(record, "comment");
  // The font size and width must match the cell's comment label, or the measured height would not
  // fit the text shown.
  double measured = text.empty() ? 0 : platform::measureText(text, platform::Font::systemFont(11), commentWidth()).height;
  // Long comments stop at kMaxRowHeight, and text beyond that has no room in the row.
  double height = std::min(measured + kRowPadding, kMaxRowHeight);
  char stored[64];
  // Stored as text with six decimals, so 52 becomes "52.000000"; doubleValue turns it back into a
  // number on the next call.
  std::snprintf(stored, sizeof stored, "%f", height);
  record["lenght"] = std::string(stored);
  return height;
}

bool FanWallViewController::isPlaceholder(const Value& record) {
  // The comparison is exact, including case. Selection and cell filling both rely on it, so a row
  // without Reply also opens nothing.
  return fanWallText(record, "comment") == "No comments";
}

int FanWallViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(comments.size());
}

std::optional<double> FanWallViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= comments.size()) return std::nullopt;
  return heightForComment(comments[static_cast<std::size_t>(path.row)]);
}

std::shared_ptr<FanWallTableCell> FanWallViewController::profileCell(platform::TableView& table) {
  auto cell = std::dynamic_pointer_cast<FanWallTableCell>(table.dequeueReusableCell(FanWallTableCell::kReuseIdentifier));
  // A reused cell already has its picture view, so it returns before the setup below; adding
  // another would pile pictures up.
  if (cell) return cell;
  // Emptied before loading so that an older cell cannot be taken for the new one. The exchange
  // then takes the cell out again, and a cell made directly stands in when the load delivers none.
  tblCell.reset();
  platform::LayoutRegistry::shared().load(FanWallTableCell::kInterfaceFile, *this);
  cell = std::exchange(tblCell, nullptr);
  if (!cell) cell = std::make_shared<FanWallTableCell>();
  cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
  auto picture = std::make_shared<AsyncImageView>(Rect(13, 11, 56, 56));
  // cellForRowAtIndexPath finds the picture by this tag, as the cell class has no member for it.
  picture->tag = kPictureTag;
  picture->highPirorityQueue = true;
  picture->layer.cornerRadius = 5;
  // Without clipping, the picture would be drawn over the rounded corners.
  picture->clipsToBounds = true;
  cell->contentView()->addSubview(picture);
  return cell;
}

std::shared_ptr<platform::TableViewCell> FanWallViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                      platform::IndexPath path) {
  auto cell = profileCell(table);
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= comments.size()) return cell;
  // A reference, because heightForComment stores the height in the record itself. It holds only
  // until comments is replaced.
  Value& record = comments[static_cast<std::size_t>(path.row)];
  double rowHeight = heightForComment(record);
  // Must come before placeFooter, which works from the cell's width. Reused cells may still have
  // another row's size.
  cell->setFrame(Rect(0, 0, table.frame().width(), rowHeight));
  if (cell->imgBubble) {
    cell->imgBubble->image = bubblePicture();
    // Leaves 4 points above and below: a row 320 wide and 100 high gets a bubble 305 by 92.
    cell->imgBubble->setFrame(Rect(7, 4, table.frame().width() - 15, rowHeight - 8));
  }
  std::string text = fanWallText(record, "comment");
  cell->lblComment->text = text;
  Rect frame = cell->lblComment->frame();
  // Takes the padding back off the row height and adds 10 spare points. For a comment under the
  // height limit that is the measured text height plus 10.
  cell->lblComment->setFrame(Rect(frame.x(), frame.y(), commentWidth(), rowHeight - kRowPadding + 10));
  cell->lblDate->text = fanWallText(record, "time_ago");
  cell->lblName->text = fanWallText(record, "name");
  std::string replies = fanWallText(record, "replies");
  // With no replies yet the label invites one; with 3 it shows "3".
  cell->lblResponses->text = platform::intValue(record, "replies") < 1 ? localizedString("Reply") : replies;
  cell->placeFooter(rowHeight);
  // The server's "No comments" stand-in is no comment: no picture, and no Reply that leads nowhere.
  const bool placeholder = isPlaceholder(record);
  cell->lblResponses->hidden = placeholder;
  if (cell->imgReply) cell->imgReply->hidden = placeholder;
  if (auto picture = std::dynamic_pointer_cast<AsyncImageView>(cell->contentView()->viewWithTag(kPictureTag))) {
    picture->hidden = placeholder;
    picture->loadImageFromURL(placeholder ? "" : fanWallText(record, "image"));
  }
  return cell;
}

void FanWallViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= comments.size()) return;
  const Value& record = comments[static_cast<std::size_t>(path.row)];
  if (isPlaceholder(record)) {
    table.deselectRowAtIndexPath(path, true);
    return;
  }
  auto replies = std::make_shared<FanCommentViewController>();
  replies->layoutName =
      platform::Device::isPad() ? FanCommentViewController::kPadInterfaceFile : FanCommentViewController::kPhoneInterfaceFile;
  // The parent id and tab are set before the screen is opened, so they are in place by the time
  // its view loads.
  replies->m_parentID = platform::intValue(record, "id");
  replies->setTitle(title());
  replies->tab_id = tab_id;
  auto page = parentView.lock();
  // A wall inside a page opens the replies from that page, and a wall on its own from itself.
  auto opener = page ? page : sharedAs<platform::ViewController>();
  listings::openScreen(*opener, replies);
  // The labels exist once its view has loaded.
  replies->view();
  if (replies->lblComment) replies->lblComment->text = fanWallText(record, "comment");
  if (replies->lblDate) replies->lblDate->text = fanWallText(record, "time_ago");
  if (replies->lblName) replies->lblName->text = fanWallText(record, "name");
  // Hands over the picture the wall already shows, so both screens have the same background.
  if (replies->imgBackground && imgBackground) replies->imgBackground->image = imgBackground->image;
  // Passes on who is signed in, so the replies screen starts with the wall's identity.
  if (replies->signIn && signIn) replies->signIn->takeIdentity(*signIn);
  if (replies->imgPiccy) replies->imgPiccy->loadImageFromURL(fanWallText(record, "image"));
  // Comes last, when the labels have their texts.
  replies->tidylayout();
}

}  // namespace zv

// The event page's Comments, Attend and Gallery tabs: their lists, their
// rows and row pictures, the sign-in choice, the "I'm Going" post and the
// photo flow (source sheet, picker, upload screen, gallery).
#include <algorithm>
#include <cmath>

#include "features/events/CommentPostViewController.h"
#include "features/events/EventManagerDetailViewController.h"
#include "features/events/PhotoUploadViewController.h"
#include "features/media/GalleryViewController.h"
#include "framework/content/AMCache.h"
#include "framework/content/StringsBundle.h"
#include "framework/images/ImageDecoding.h"
#include "framework/images/ImageMemoryCache.h"
#include "framework/images/PhotoPicker.h"
#include "framework/images/PhotoSourceSheet.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace zv {

namespace {

// Attendee and gallery rows share this reuse pool, so a row may come back from the other tab;
// comment rows stay out of it.
constexpr const char* kEventRowCellId = "EventRowCell";
// Tags by which a reused row's own subviews are found again; they must differ from one another
// within a row.
constexpr int kEventRowLineTop = 7001;
constexpr int kEventRowLineBottom = 7002;
constexpr int kEventRowButtonTag = 7003;
constexpr int kEventRowPictureTag = 7004;

// Splits at the last dot, so "photo_icon.png" is looked up as "photo_icon" of type "png". Gives
// null when the bundle or the file is not there.
std::shared_ptr<platform::Image> eventResourceImage(const std::string& name) {
  auto bundle = platform::Bundle::mainBundle();
  if (!bundle) return nullptr;
  auto dot = name.rfind('.');
  auto path = bundle->pathForResource(name.substr(0, dot), name.substr(dot + 1));
  return path ? platform::Image::fromFile(*path) : nullptr;
}

// The clear background lets the row's stripe show behind the text.
std::shared_ptr<platform::Label> eventRowLabel(platform::Rect frame, double size, const std::string& text,
                                               platform::Color colour) {
  auto label = std::make_shared<platform::Label>(frame);
  label->font = platform::Font::systemFont(size);
  label->backgroundColor = platform::Color::clear();
  label->text = text;
  label->textColor = colour;
  return label;
}

}  // namespace

// --- replies

double EventManagerDetailViewController::heightForRowOfComment(const platform::Value& comment, double viewWidth) {
  // The width is kept at 1 or more, so a very narrow view still gives a positive width to wrap in.
  // Text 20 points high gives 67, raised to 82; text 60 high gives 107.
  auto size = platform::measureText(platform::stringValue(comment, "comment"), platform::Font::systemFont(14),
                                    std::max(1.0, viewWidth - 100), platform::LineBreakMode::WordWrap);
  return std::max(kCommentRowMinimum, std::floor(size.height) + 47);
}

// Drops at most one row, and only if it carries an "id" that reads 0: ids 0, 7, 9 become 7, 9. The
// key is looked for first, so a record without an id is kept. No reply, or one that is not an
// array, gives an empty list.
platform::Value EventManagerDetailViewController::withoutPlaceholder(const std::optional<platform::Value>& reply) {
  if (!reply || !reply->is_array()) return platform::Value::array();
  platform::Value rows = *reply;
  if (!rows.empty() && rows[0].is_object() && platform::find(rows[0], "id") && platform::intValue(rows[0], "id") == 0)
    rows.erase(rows.begin());
  return rows;
}

// One record per photo in the same order. An image "a.jpg" gives "a.jpg?width=100&height=100" as
// the small picture and "a.jpg" itself as the big one.
platform::Value EventManagerDetailViewController::galleryRecords(const platform::Value& photos) {
  platform::Value records = platform::Value::array();
  if (!photos.is_array()) return records;
  for (const auto& photo : photos) {
    std::string image = platform::stringValue(photo, "image");
    records.push_back(platform::Value{{"url_small", image + "?width=100&height=100"},
                                      {"url_big", image},
                                      {"info", platform::stringValue(photo, "caption")}});
  }
  return records;
}

// Does not go through loadRows, since that would drop a leading row with id 0; commentCell draws
// such a row as a plain message.
void EventManagerDetailViewController::loadComments() {
  std::weak_ptr<EventManagerDetailViewController> weak = sharedAs<EventManagerDetailViewController>();
  startRequest(connEventComments, "comment_list", eventArgs(), [weak](const FeedResult& result) {
    auto self = weak.lock();
    if (!self) return;
    // A failed or unreadable reply empties the list, so rows of an earlier load do not stay
    // behind.
    self->event_comments = result.reply && result.reply->is_array() ? *result.reply : platform::Value::array();
    self->showListRows(false);
  });
}

// The placeholder must go here, because attendCell counts this array to say how many people are
// going.
void EventManagerDetailViewController::loadGoings() {
  loadRows(connEventGoing, "going_list", &EventManagerDetailViewController::event_goings);
}

void EventManagerDetailViewController::loadPhotos() {
  loadRows(connEventPhoto, "photo_list", &EventManagerDetailViewController::photoslist);
}

// Takes the list as a pointer to member, not a reference: the reply may come after the page has
// gone, and the list is reached only once the weak pointer has been locked.
void EventManagerDetailViewController::loadRows(FeedLoad& load, const std::string& name,
                                                platform::Value EventManagerDetailViewController::*rows) {
  std::weak_ptr<EventManagerDetailViewController> weak = sharedAs<EventManagerDetailViewController>();
  startRequest(load, name, eventArgs(), [weak, rows](const FeedResult& result) {
    auto self = weak.lock();
    if (!self) return;
    (*self).*rows = withoutPlaceholder(result.reply);
    self->showListRows(false);
  });
}

// --- rows

void EventManagerDetailViewController::styleRow(platform::TableViewCell& cell, int row, bool commentLines,
                                                double height) {
  // Gives a row its stripe and its two edge lines. Safe to call again on a reused cell: the
  // background is replaced, the lines are added once and the lower one is moved to the new height.
  const double width = view()->frame().width();
  auto background = std::make_shared<platform::View>(platform::Rect(0, 0, width, height));
  // Rows count from 0, so the first row, row 0, takes the odd colour; the text colours are chosen
  // the same way.
  background->backgroundColor = row % 2 == 0 ? oddRowColor : evenRowColor;
  cell.setBackgroundView(background);
  // The upper line's tag stands for both, as they are added together; a reused cell that has it
  // gets no second pair.
  if (!cell.contentView()->viewWithTag(kEventRowLineTop)) {
    auto top = std::make_shared<platform::View>(platform::Rect(0, 0, width, 1));
    auto bottom = std::make_shared<platform::View>(platform::Rect(0, height - 1, width, 1));
    top->tag = kEventRowLineTop;
    bottom->tag = kEventRowLineBottom;
    if (commentLines) {
      top->backgroundColor = oddRowColor;
      bottom->backgroundColor = evenRowColor;
    } else {
      top->backgroundColor = platform::Color::whiteColor().withAlpha(0.5);
      bottom->backgroundColor = platform::Color::black().withAlpha(0.5);
    }
    cell.contentView()->addSubview(top);
    cell.contentView()->addSubview(bottom);
  }
  // A reused row may have been made for another height.
  if (auto bottom = cell.contentView()->viewWithTag(kEventRowLineBottom))
    bottom->setFrame(platform::Rect(0, height - 1, width, 1));
  // Otherwise the label's own background could cover the stripe.
  cell.textLabel()->backgroundColor = platform::Color::clear();
}

std::shared_ptr<platform::Button> EventManagerDetailViewController::rowButton(const std::string& title,
                                                                              bool whiteTitle,
                                                                              std::function<void()> action) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  // Placed from the right: on a page 320 wide it runs from 220 to 314, leaving 6 points at the
  // edge.
  button->setFrame(platform::Rect(view()->frame().width() - 100, 8, 94, 32));
  // The left 6 points of the picture keep their shape while its middle stretches to the button's
  // width.
  if (auto image = eventResourceImage("button_img.png")) button->setBackgroundImage(image->stretchable(6, 0));
  button->setTitle(title);
  if (whiteTitle) button->setTitleColor(platform::Color::whiteColor());
  button->titleLabel()->font = platform::Font::systemFont(12);
  // listRow finds the button by this tag to take it off a reused row.
  button->tag = kEventRowButtonTag;
  button->addTarget(platform::ControlEvent::TouchUpInside, std::move(action));
  return button;
}

std::shared_ptr<platform::TableViewCell> EventManagerDetailViewController::commentCell(int row) {
  // Each comment has its own height: built anew every time.
  auto cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "");
  const double width = view()->frame().width();
  // The index is not checked, so row must be below the number of comments held now.
  const auto& comment = event_comments[static_cast<std::size_t>(row)];
  // The same function that gives a comment's row height, so background, lower line and footer are
  // laid out for one value.
  const double height = heightForRowOfComment(comment, width);
  cell->setFrame(platform::Rect(0, 0, width, height));
  styleRow(*cell, row, true, height);
  cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
  // The placeholder that loadComments leaves in: its text alone, in white, with no picture, author
  // or time.
  if (platform::intValue(comment, "id") == 0) {
    cell->textLabel()->text = platform::stringValue(comment, "comment");
    cell->textLabel()->font = platform::Font::systemFont(15);
    cell->textLabel()->textColor = platform::Color::whiteColor();
    return cell;
  }
  const platform::Color colour = row % 2 == 0 ? oddRowTextColour : evenRowTextColour;
  // The picture keeps its own square beside the text, whatever the row's height.
  auto picture = std::make_shared<platform::ImageView>(platform::Rect(5, 14, 50, 50));
  picture->contentMode = platform::ContentMode::ScaleAspectFill;
  picture->clipsToBounds = true;
  picture->tag = kEventRowPictureTag;
  cell->contentView()->addSubview(picture);
  // The row is passed along with the picture view, so that a picture arriving later can have that
  // row rebuilt.
  loadImage(platform::stringValue(comment, "image"), *picture, cell, {0, row});
  auto text = eventRowLabel(platform::Rect(60, 14, width - 110, 44), 14, platform::stringValue(comment, "comment"),
                            colour);
  text->numberOfLines = 0;
  text->lineBreakMode = platform::LineBreakMode::WordWrap;
  // A height of 10000 is in effect no limit: the label takes the full height of its wrapped text
  // instead of the 44 it was made with.
  auto fitted = text->sizeThatFits({width - 110, 10000});
  text->setFrame(platform::Rect(60, 14, std::min(width - 110, fitted.width), fitted.height));
  cell->contentView()->addSubview(text);

  // The author line hangs from the bottom edge: in a row 82 high it starts at 60 and ends at 80,
  // just above the lower line.
  const double y = height - 22;
  // The three labels form a chain: each is measured before the next is placed 5 points after its
  // right edge. If "by" is 12 wide it ends at 72 and the name starts at 77, so the order of these
  // steps matters.
  auto by = eventRowLabel(platform::Rect(60, y, 0, 20), 11, "by", colour);
  by->setFrame(platform::Rect(60, y, by->sizeThatFits({1000, 20}).width, 20));
  auto name = eventRowLabel(platform::Rect(by->frame().maxX() + 5, y, 0, 20), 11, platform::stringValue(comment, "name"),
                            colour);
  name->setFrame(platform::Rect(by->frame().maxX() + 5, y, name->sizeThatFits({1000, 20}).width, 20));
  auto ago = eventRowLabel(platform::Rect(name->frame().maxX() + 5, y, 0, 20), 11,
                           platform::stringValue(comment, "time_ago"), colour);
  ago->setFrame(platform::Rect(name->frame().maxX() + 5, y, ago->sizeThatFits({1000, 20}).width, 20));
  for (const auto& label : {by, name, ago}) cell->contentView()->addSubview(label);
  cell->textLabel()->font = platform::Font::systemFont(15);
  return cell;
}

// Common start of the attendee and gallery rows. What it resets is what one kind of row sets and
// another does not; text and font are left to the caller.
std::shared_ptr<platform::TableViewCell> EventManagerDetailViewController::listRow(platform::TableView& table,
                                                                                 int row) {
  auto cell = table.dequeueReusableCell(kEventRowCellId);
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kEventRowCellId);
  cell->setFrame(platform::Rect(0, 0, view()->frame().width(), rowHeight));
  styleRow(*cell, row, false, rowHeight);
  // A reused row is filled completely again.
  if (auto old = cell->contentView()->viewWithTag(kEventRowButtonTag)) old->removeFromSuperview();
  // A first row sets neither picture nor arrow, so without this it could keep those of the row it
  // was before.
  cell->imageView()->image = nullptr;
  cell->accessoryType = platform::TableViewCellAccessoryType::None;
  cell->textLabel()->textColor = row % 2 == 0 ? oddRowTextColour : evenRowTextColour;
  return cell;
}

// Expects a cell fresh from listRow, which has taken off any earlier button.
void EventManagerDetailViewController::headRow(platform::TableViewCell& cell, const std::string& title,
                                               const std::shared_ptr<platform::Button>& button) {
  cell.textLabel()->text = title;
  cell.textLabel()->font = platform::Font::boldSystemFont(16);
  cell.contentView()->addSubview(button);
}

std::shared_ptr<platform::TableViewCell> EventManagerDetailViewController::attendCell(platform::TableView& table,
                                                                                    int row) {
  // Row 0 is the heading, so attendees are shifted by one: row 3 shows event_goings[2], and the
  // table needs one row more than the list has entries.
  auto cell = listRow(table, row);
  if (row == 0) {
    // The button's action holds the page weakly: the page owns the table and so its rows, and a
    // strong pointer would keep the page alive through its own button.
    std::weak_ptr<EventManagerDetailViewController> weak = sharedAs<EventManagerDetailViewController>();
    headRow(*cell, std::to_string(event_goings.size()) + " " + localizedString("people going"),
            rowButton(localizedString("I'm Going"), true, [weak] {
              if (auto self = weak.lock()) self->clickImGoingButton();
            }));
    return cell;
  }
  const auto& attendee = event_goings[static_cast<std::size_t>(row - 1)];
  cell->textLabel()->text = platform::stringValue(attendee, "name");
  cell->textLabel()->font = platform::Font::systemFont(15);
  // The picture goes into the cell's built-in image view, which listRow has just cleared.
  loadImage(platform::stringValue(attendee, "image"), *cell->imageView(), cell, {0, row});
  return cell;
}

std::shared_ptr<platform::TableViewCell> EventManagerDetailViewController::galleryCell(platform::TableView& table,
                                                                                     int row) {
  // Row 0 is the heading with the button; any other row is the photo count. No photo is indexed,
  // so an empty list simply reads 0.
  auto cell = listRow(table, row);
  if (row == 0) {
    std::weak_ptr<EventManagerDetailViewController> weak = sharedAs<EventManagerDetailViewController>();
    // Made without an action, because the action has to name the button itself as the sender. It
    // does so weakly, or the button would own itself through its action.
    auto button = rowButton(localizedString("Add a Photo"), false, nullptr);
    std::weak_ptr<platform::View> sender = button;
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, sender] {
      if (auto self = weak.lock()) self->clickAddPhotoButton(sender.lock());
    });
    headRow(*cell, localizedString("Share photos"), button);
    return cell;
  }
  cell->imageView()->image = eventResourceImage("photo_icon.png");
  cell->textLabel()->text = std::to_string(photoslist.size()) + " " + localizedString("photos added");
  cell->textLabel()->font = platform::Font::systemFont(15);
  cell->accessoryType = platform::TableViewCellAccessoryType::DisclosureIndicator;
  return cell;
}

// --- row pictures

void EventManagerDetailViewController::loadImage(const std::string& url, platform::ImageView& target,
                                                 const std::shared_ptr<platform::TableViewCell>& cell,
                                                 platform::IndexPath indexPath) {
  // Looks in memory first, where a hit fills the view at once. Otherwise the placeholder goes in
  // and the picture comes later, from the disk cache or the network, both ending in
  // didFinishLoadingImageWithResult.
  if (auto image = url.empty() ? nullptr : ImageMemoryCache::imageForURL(url)) {
    target.image = image;
    return;
  }
  // Stays when the url is empty or the fetch brings nothing.
  target.image = eventResourceImage("portrait.png");
  // One fetch per picture while the page lives: a row shown again waits for it.
  if (url.empty() || !picturesAsked_.insert(url).second) return;
  std::weak_ptr<EventManagerDetailViewController> weak = sharedAs<EventManagerDetailViewController>();
  // Bytes already on disk need no network, so they bypass the download queue.
  if (AMCache::cachedDataExists(url)) {
    readCachedRowPicture(url, cell, indexPath, [weak](AMRemoteImageResult result) {
      if (auto self = weak.lock()) self->didFinishLoadingImageWithResult(result);
    });
    return;
  }
  // Made at the first download and then kept; at most four pictures are fetched at a time, the
  // others wait their turn.
  if (!rowPictureQueue) {
    rowPictureQueue = std::make_shared<platform::OperationQueue>();
    rowPictureQueue->setMaxConcurrentOperationCount(4);
    rowPictureQueue->setName("event page pictures");
  }
  rowPictureQueue->addOperation(std::make_shared<AMRemoteImageOperation>(
      url, cell, indexPath, sharedAs<EventManagerDetailViewController>(),
      &EventManagerDetailViewController::didFinishLoadingImageWithResult));
}

// Stores the picture first and then has its row rebuilt, instead of setting it in the cell: by now
// the cell may serve another row. The rebuilt row finds the picture in memory through loadImage.
void EventManagerDetailViewController::didFinishLoadingImageWithResult(const AMRemoteImageResult& result) {
  if (!result.data || !result.url || !result.image) return;
  // Bytes that came from the disk cache are not written back to it.
  if (!result.fromCache) AMCache::writeDataToCache(*result.url, *result.data);
  ImageMemoryCache::setImage(*result.url, result.image);
  if (!result.cell || !result.indexPath || !detailTable) return;
  // No row is reloaded under a moving table. The picture is in memory by now, so the row has it
  // the next time it is built.
  if (detailTable->isDragging() || detailTable->isDecelerating()) return;
  auto visible = detailTable->indexPathsForVisibleRows();
  if (std::find(visible.begin(), visible.end(), *result.indexPath) != visible.end())
    detailTable->reloadRowsAtIndexPaths({*result.indexPath}, platform::TableViewRowAnimation::None);
}

// --- sign-in and posting

void EventManagerDetailViewController::clickImGoingButton() {
  // A signed-in user posts at once. Anyone else gets the choice sheet, and communitySignedIn takes
  // up the post afterwards.
  if (signIn && signIn->m_loggedIn) {
    requestForPostEventGoing();
    return;
  }
  showSocialMediaPopup(kGoingOrigin);
}

void EventManagerDetailViewController::clickCommentsButton() { showSocialMediaPopup(kCommentsOrigin); }

void EventManagerDetailViewController::showSocialMediaPopup(int origin) {
  if (!signIn) return;
  if (signIn->actionSheet && signIn->actionSheet->isVisible()) {
    signIn->dismissSheet();
    return;
  }
  // Noted before the sheet opens, since communitySignedIn reads it to know whether to post the
  // attendance or open the composer.
  signInOrigin = origin;
  signIn->showSignInSheet();
  if (signIn->actionSheet) signIn->actionSheet->tag = origin;
}

std::shared_ptr<platform::ViewController> EventManagerDetailViewController::signInHostingScreen() {
  return sharedAs<platform::ViewController>();
}

void EventManagerDetailViewController::postUserCommentAfterLogin() {
  if (signIn) signIn->adoptFacebookUser();
}

void EventManagerDetailViewController::communitySignedIn(bool afterCredentialsScreen) {
  // May run later from the run loop, so it holds the page weakly and does nothing if the page has
  // closed. With kNoOrigin it does nothing either.
  auto goOn = [weak = std::weak_ptr<EventManagerDetailViewController>(sharedAs<EventManagerDetailViewController>())] {
    auto self = weak.lock();
    if (!self) return;
    if (self->signInOrigin == kGoingOrigin)
      self->requestForPostEventGoing();
    else if (self->signInOrigin == kCommentsOrigin)
      self->openCommentView();
  };
  // The credentials screen is still closing: go on once it has gone.
  if (afterCredentialsScreen)
    platform::RunLoop::main().post(goOn);
  else
    goOn();
}

void EventManagerDetailViewController::requestForPostEventGoing() {
  // One attendance at a time: a second tap while it runs would post twice.
  if (connPostEventGoing || !signIn) return;
  // Read once and used for both the form fields and the digest, so the two describe the same user.
  const std::string userId = signIn->userId();
  const std::string userType = signIn->userType();
  platform::UrlRequest request;
  // The event is named in the address by eventArgs; the body carries the user.
  request.url = ContentRequest::feedURL("going_post", eventArgs());
  request.method = "POST";
  request.setHeader("Content-Type", "application/x-www-form-urlencoded");
  request.body = communityFormBody({{"parent_id", "0"},
                                    {"user_type", userType},
                                    {"user_id", userId},
                                    {"name", signIn->m_strName},
                                    {"comment", ""},
                                    {"hash", CommunitySignIn::goingDigest(userId, userType)}});
  // Caps the reply at 65536 bytes.
  request.maxBodyBytes = 64 * 1024;
  if (activityIndicator) {
    activityIndicator->hidden = false;
    activityIndicator->startAnimating();
  }
  std::weak_ptr<EventManagerDetailViewController> weak = sharedAs<EventManagerDetailViewController>();
  // While this pointer is set, further taps are ignored, which is why it is kept in the page and
  // not in a local.
  connPostEventGoing = HttpExchange::start(std::move(request), [weak](const HttpResult& result) {
    auto self = weak.lock();
    if (!self) return;
    // Released before the outcome is looked at, so that after an error or a refusal the user can
    // try again.
    self->connPostEventGoing.reset();
    if (self->activityIndicator) self->activityIndicator->stopAnimating();
    // An error here means that no answer came; an answer with a failing status is handled
    // separately below.
    if (result.error) {
      self->connectionFailed();
      return;
    }
    if (!result.succeeded()) {
      // The server answered, and said no.
      showEventAlert("Refused", "The server refused your attendance.");
      return;
    }
    // The list is loaded again from the server so the new attendee shows, but only after this
    // callback has returned. The page may close in between, hence the second check.
    platform::RunLoop::main().post([weak] {
      if (auto page = weak.lock()) page->loadGoings();
    });
  });
}

void EventManagerDetailViewController::openFromPage(const std::shared_ptr<platform::ViewController>& screen) {
  listings::openScreen(*this, screen);
}

void EventManagerDetailViewController::openCommentView() {
  // The composer is given the user's name, id and type from here, so without the sign-in object
  // there is nothing to open it with.
  if (!signIn) return;
  auto composer = std::make_shared<CommentPostViewController>();
  composer->setTitle(localizedString("Comment"));
  composer->tab_id = tab_id;
  composer->userName = signIn->m_strName;
  composer->userId = signIn->userId();
  composer->userType = signIn->userType();
  composer->cur_event = cur_event;
  openFromPage(composer);
}

// --- photos

void EventManagerDetailViewController::openEventPhotos() {
  auto gallery = std::make_shared<GalleryViewController>();
  gallery->loadFromPhotoList = true;
  gallery->loadFromThirdPartyAPI = true;
  gallery->tab_id = tab_id;
  gallery->setTitle(localizedString("Gallery"));
  openFromPage(gallery);
  // Uses the photos the tab has already loaded, so no new request is made here. Width and height
  // match the 100 x 100 asked for in each url_small.
  gallery->makeDetailDataList(platform::Value{
      {"images", galleryRecords(photoslist)}, {"width", "100"}, {"height", "100"}, {"withnote", "y"}, {"coverflow", "n"}});
}

void EventManagerDetailViewController::showMusicBar(bool visible) {
  if (auto shell = appDelegate()) shell->showMusicPlayer(visible);
}

void EventManagerDetailViewController::clickAddPhotoButton(const std::shared_ptr<platform::View>& sender) {
  // Kept for presentPicker, which runs after the sheet has closed. Held weakly, as the button's
  // row may be rebuilt meanwhile.
  addPhotoSender_ = sender;
  // Without a camera there is nothing to choose, so the library opens directly, with no sheet.
  if (!platform::ImagePickerController::isSourceTypeAvailable(platform::ImagePickerSourceType::Camera)) {
    presentPicker(1);
    return;
  }
  // On a phone the music bar makes way for the sheet; cancelling the sheet or closing the picker
  // brings it back.
  if (!platform::Device::isPad()) showMusicBar(false);
  // The button order matters: didDismissWithButtonIndex takes index 0 as the camera and 1 as the
  // library.
  photoSourceSheet = std::make_shared<platform::ActionSheet>(
      "", sharedAs<platform::ActionSheetDelegate>(), localizedString("Cancel"), "",
      std::vector<std::string>{localizedString("Take a Photo"), localizedString("Choose from Library")});
  photoSourceSheet->actionSheetStyle = platform::ActionSheetStyle::BlackTranslucent;
  // With no sender the rectangle is empty and the sheet is placed from (0, 290); a row button,
  // whose frame starts at y 8, gives y 298.
  platform::Rect from = sender ? sender->frame() : platform::Rect();
  photoSourceSheet->showFromRect(platform::Rect(from.x(), from.y() + 290, from.width(), from.height()), view(), true);
}

void EventManagerDetailViewController::didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) {
  // Only the photo sheet is handled here; another sheet reporting to this page belongs to the base
  // class.
  if (&sheet != photoSourceSheet.get()) {
    ParentDetailViewController::didDismissWithButtonIndex(sheet, buttonIndex);
    return;
  }
  photoSourceSheet.reset();
  if (buttonIndex == sheet.cancelButtonIndex) {
    showMusicBar(true);
    return;
  }
  presentPicker(buttonIndex == 0 ? 0 : 1);
}

void EventManagerDetailViewController::presentPicker(int sourceIndex) {
  auto picker = PhotoSourceSheet::getImagePickerController(weakAs<platform::ImagePickerControllerDelegate>(), sourceIndex);
  if (!picker) return;
  PhotoSourceSheet::Sender sender;
  // Only a tablet needs a view for the popover to point at; on a phone the sender stays empty.
  if (platform::Device::isPad()) sender.view = addPhotoSender_.lock();
  PhotoSourceSheet::presentPopOverController(sharedAs<platform::ViewController>(), sender,
                                             platform::PopoverArrowDirectionUp, picker);
}

// The one way out of the picker, for a cancel as well as a chosen photo, so the music bar comes
// back in both cases.
void EventManagerDetailViewController::closePicker() {
  PhotoSourceSheet::dismissImagePickerController(sharedAs<platform::ViewController>());
  showMusicBar(true);
}

void EventManagerDetailViewController::imagePickerControllerDidCancel(platform::ImagePickerController&) {
  closePicker();
}

void EventManagerDetailViewController::imagePickerController(platform::ImagePickerController&,
                                                             const platform::ImagePickerMediaInfo& info) {
  // Null when the picker delivers no original image; the picker is then still closed, and no
  // upload screen opens.
  auto photo = info.originalImage ? correctOrientation(*info.originalImage) : nullptr;
  // The picker goes before the upload screen is opened from this page.
  closePicker();
  if (!photo) return;
  auto upload = std::make_shared<PhotoUploadViewController>();
  upload->uploadImage = photo;
  // The upload screen gets the event and tab from here, as the comment composer does.
  upload->cur_event = cur_event;
  upload->tab_id = tab_id;
  upload->setTitle(localizedString("Photo Upload"));
  openFromPage(upload);
}

}  // namespace zv

/*
 * Turns the fan wall into a screen for one comment and its replies, by building on the wall's own
 * interface file and overriding the wall where the two differ. Layout comes first: the builder
 * loads the wall's view and slips the comment's bubble and labels in under the list. viewDidLoad
 * then sets the feed arguments from m_parentID, and populateFromDetail turns the answer into the
 * rows that cellForRowAtIndexPath draws. tidylayout has to run once lblComment has its text, since
 * the table, bubble and reply box are all placed from that text's measured height.
 */
#include "features/community/FanCommentViewController.h"

#include "framework/screens/ListRows.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

std::shared_ptr<platform::Label> fanCommentLabel(Rect frame, const platform::Font& font) {
  auto l = std::make_shared<platform::Label>(frame);
  l->backgroundColor = platform::Color::clear();
  l->font = font;
  l->textColor = platform::Color::rgba(0.12, 0.12, 0.12);
  return l;
}

// The wall's view with the comment's header above the list: the bubble,
// name and age beside the picture (which the screen adds), the text below.
std::shared_ptr<platform::View> buildFanComment(platform::Responder& owner, Rect frame) {
  auto* replies = dynamic_cast<FanCommentViewController*>(&owner);
  // The wall's interface files must be in the registry by the time this runs, because the view is
  // loaded under their names. If the load fails, or the owner is another kind of screen, the
  // result goes back without a header.
  auto view = platform::LayoutRegistry::shared().load(
      platform::Device::isPad() ? FanWallViewController::kPadInterfaceFile : FanWallViewController::kPhoneInterfaceFile,
      owner);
  if (!replies || !view) return view;
  view->setFrame(frame);
  const double w = frame.width();
  replies->imgBubble = std::make_shared<platform::ImageView>(Rect(7, 4, w - 14, 90));
  replies->lblName = fanCommentLabel(Rect(80, 14, w - 100, 18), platform::Font::boldSystemFont(13));
  replies->lblDate = fanCommentLabel(Rect(80, 36, w - 100, 16), platform::Font::systemFont(11));
  replies->lblDate->textColor = platform::Color::rgba(0.45, 0.45, 0.45);
  replies->lblComment = fanCommentLabel(Rect(13, 72, w - 30, 13), platform::Font::systemFont(11));
  if (replies->m_tableView) replies->m_tableView->setFrame(Rect(0, 10, w, frame.height() - 10));
  // Header under the list's box: bubble first, labels over it.
  std::size_t at = 1;  // after the background picture
  // Counting up from 1 keeps the drawing order: bubble at 1, name at 2, date at 3, comment at 4.
  // With the labels before the bubble, the bubble would cover them.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{replies->imgBubble, replies->lblName,
                                                                               replies->lblDate, replies->lblComment})
    view->insertSubview(v, at++);
  return view;
}

// Reads a field as text whether the feed sent it as a string or a whole number: 42 gives "42". A
// missing key, a null and other kinds such as 4.5 or true give an empty string.
std::string fanReplyText(const Value& record, const char* key) {
  const Value* v = platform::find(record, key);
  if (!v || v->is_null()) return "";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<long long>());
  return "";
}

}  // namespace

void FanCommentViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildFanComment(o, Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildFanComment(o, Rect(0, 0, 768, 911)); });
}

FanCommentViewController::FanCommentViewController() { layoutName = kPhoneInterfaceFile; }

FanCommentViewController::~FanCommentViewController() {
  listings::dropLoader(imgPiccy);
}

// m_parentID has to be set before the view loads, since it is written into the feed arguments
// here; a later change would not reach them.
void FanCommentViewController::viewDidLoad() {
  // Replies are read by their comment's id, with no version and no device.
  feedArgs = ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg,
                                          {{"parent_id", std::to_string(m_parentID)}});
  imgPiccy = std::make_shared<AsyncImageView>(Rect(13, 11, 56, 56));
  imgPiccy->layer.cornerRadius = 5;
  // Without clipping, the picture would be drawn square over the rounded corners.
  imgPiccy->clipsToBounds = true;
  imgPiccy->highPirorityQueue = true;
  view()->addSubview(imgPiccy);
  FanWallViewController::viewDidLoad();
}

// With lblComment gone, tidylayout returns at once until the view is loaded again.
void FanCommentViewController::viewDidUnload() {
  listings::dropLoader(imgPiccy);
  lblName = lblDate = lblComment = nullptr;
  imgBubble.reset();
  FanWallViewController::viewDidUnload();
}

void FanCommentViewController::populateFromDetail() {
  // The background is the wall's; only the replies come from here.
  const Value* list = platform::find(detailData, "comments");
  // A missing list, or one that is no array, becomes an empty array, so the rows of an earlier
  // answer do not linger.
  comments = list && list->is_array() ? *list : Value::array();
  if (m_tableView) m_tableView->reloadData();
}

bool FanCommentViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

// Follows the table, so after tidylayout a notice starts at the comment text's height plus 100.
double FanCommentViewController::loadFailureTop() const { return m_tableView ? m_tableView->frame().y() : 0; }

void FanCommentViewController::tidylayout() {
  if (!isViewLoaded() || !lblComment) return;
  const bool pad = platform::Device::isPad();
  platform::Size text =
      platform::measureText(lblComment->text, platform::Font::systemFont(11), pad ? 728 : 290);
  Rect label = lblComment->frame();
  lblComment->setFrame(Rect(label.x(), label.y(), text.width, text.height));
  // A line of this font counts as 13 points: text 39 points high gives 3 lines.
  lblComment->numberOfLines = static_cast<int>(text.height / 13);
  if (m_tableView) {
    Rect table = m_tableView->frame();
    // Moves the table's top down and takes the same amount off its height, so its foot stays put.
    // With 26 points of text on a phone, a table at y = 10 and 357 high goes to y = 126 and 241
    // high, ending at 367 both times. The sums count on the table still being at the builder's y =
    // 10.
    m_tableView->setFrame(Rect(table.x(), text.height + 100, table.width(), table.height() - (text.height + 90)));
  }
  if (imgBubble) {
    imgBubble->image = bubblePicture();
    // The bubble ends at the text's height plus 94, six points above the table.
    imgBubble->setFrame(Rect(7, 4, pad ? 754 : 306, text.height + 90));
  }
  if (m_commentView) {
    // The reply box opens under the comment it answers, which stays in sight.
    Rect box = m_commentView->frame();
    m_commentView->setFrame(Rect(box.x(), text.height + 98, box.width(), box.height()));
    view()->bringSubviewToFront(m_commentView.get());
  }
}

// The hash is made from the same two ids sent as fb_id and tw_id, so change them together. Without
// a sign-in object the ids and the name go out empty.
std::vector<std::pair<std::string, std::string>> FanCommentViewController::postFields(const std::string& text) const {
  return {
      {"hash", CommunitySignIn::fanWallDigest(signIn ? signIn->m_strFBID : "", signIn ? signIn->m_strTID : "")},
      {"tab_id", std::to_string(tab_id)},
      {"fb_id", signIn ? signIn->m_strFBID : ""},
      {"tw_id", signIn ? signIn->m_strTID : ""},
      {"name", signIn ? signIn->m_strName : ""},
      {"comment", text},
      {"app_code", platform::UserDefaults::standard().stringForKey("appCode")},
      {"parent_id", std::to_string(m_parentID)},
  };
}

std::shared_ptr<platform::TableViewCell> FanCommentViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                         platform::IndexPath path) {
  // A row outside the list gets a blank cell instead of a read past the end of the array.
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= comments.size())
    return std::make_shared<platform::TableViewCell>();
  Value& record = comments[static_cast<std::size_t>(path.row)];
  // A record whose id is 0 is a message, not a reply: it becomes a plain line of text, under its
  // own reuse identifier so that it is not mixed up with the profile cells.
  if (platform::intValue(record, "id") == 0) {
    auto cell = table.dequeueReusableCell(kNoCommentsReuseIdentifier);
    if (!cell) {
      cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kNoCommentsReuseIdentifier);
      cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
    }
    cell->textLabel()->text = fanReplyText(record, "comment");
    return cell;
  }
  auto cell = profileCell(table);
  double rowHeight = heightForComment(record);
  cell->setFrame(Rect(0, 0, table.frame().width(), rowHeight));
  cell->imgBubble->image = bubblePicture();
  cell->imgBubble->setFrame(Rect(7, 4, table.frame().width() - 15, rowHeight - 8));
  // A reply shows no response count and no reply picture, so both are emptied in the wall's cell.
  cell->lblResponses->text.clear();
  cell->imgReply->image.reset();
  cell->lblComment->text = fanReplyText(record, "comment");
  // Zero lifts the limit on lines; the frame set below, from the measured text plus 10 points,
  // decides how much shows.
  cell->lblComment->numberOfLines = 0;
  platform::Size text = platform::measureText(cell->lblComment->text, platform::Font::systemFont(11), commentWidth());
  Rect frame = cell->lblComment->frame();
  cell->lblComment->setFrame(Rect(frame.x(), frame.y(), text.width, text.height + 10));
  cell->lblDate->text = fanReplyText(record, "time_ago");
  cell->lblName->text = fanReplyText(record, "name");
  if (auto picture = std::dynamic_pointer_cast<AsyncImageView>(cell->contentView()->viewWithTag(kPictureTag)))
    picture->loadImageFromURL(fanReplyText(record, "image"));
  return cell;
}

}  // namespace zv

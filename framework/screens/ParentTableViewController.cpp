/*
 * Adds coloured section headers, the tell-a-friend sheet and modal routing to the list base. The
 * two header methods pick their titles through sectionTitles and share one test for a named
 * section, so the height and the view agree on which sections get a bar. The sheet's answer goes
 * to TellAFriend with the helper made at view load.
 */
#include "framework/screens/ParentTableViewController.h"

#include "framework/helpers/Commons.h"
#include "framework/shell/ContainerModalRouting.h"
#include "framework/social/SocialSettings.h"
#include "framework/social/TellAFriend.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"

namespace zv {
namespace {

constexpr double kSectionHeaderHeight = 22;

// The list base's default title counts as no title, so a list without real sections shows no bars.
bool isNamedSection(const std::string& title) { return !title.empty() && title != AMMasterViewController::kDefaultSectionTitle; }

}  // namespace

ParentTableViewController::~ParentTableViewController() {
  if (sharing) sharing->delegate.reset();
}

void ParentTableViewController::viewDidLoad() {
  // On a repeated load the old helper may still be held elsewhere; it must not report to this
  // screen beside the new one.
  if (sharing) sharing->delegate.reset();
  sharing = std::make_shared<AMSharing>();
  sharing->delegate = sharedAs<AMSharingDelegate>();
  const auto& social = SocialSettings::shared();
  sharing->twitterOAuthConsumerKey = social.twitterConsumerKey;
  sharing->twitterOAuthConsumerSecret = social.twitterConsumerSecret;
  platform::UserDefaults::standard().setString("FacebookAPPID", social.facebookAppID);
  // Last, because this step loads the list: whatever runs during the load already finds the helper
  // and the stored Facebook id.
  AMMasterViewController::viewDidLoad();
}

// The result points at the screen's own vector, so it is good only while the screen lives and the
// titles stay unchanged. The search table gets the filtered titles, as its section numbers count
// those.
const std::vector<std::string>* ParentTableViewController::sectionTitles(const platform::TableView& tableView) const {
  if (tableIsEmpty) return nullptr;
  return isSearchTable(tableView) ? &filteredSections : &masterSections;
}

std::optional<double> ParentTableViewController::heightForHeaderInSection(platform::TableView& tableView, int section) {
  const auto* titles = sectionTitles(tableView);
  // While the message row shows, or for a section past the titles, the header takes no room.
  if (!titles || section < 0 || static_cast<std::size_t>(section) >= titles->size()) return 0;
  return isNamedSection((*titles)[static_cast<std::size_t>(section)]) ? kSectionHeaderHeight : 0;
}

std::shared_ptr<platform::View> ParentTableViewController::viewForHeaderInSection(platform::TableView& tableView,
                                                                                 int section) {
  const auto* titles = sectionTitles(tableView);
  if (!titles || section < 0 || static_cast<std::size_t>(section) >= titles->size()) return nullptr;
  const std::string& title = (*titles)[static_cast<std::size_t>(section)];
  double width = tableView.bounds().width();
  // An empty view rather than nullptr, since nullptr would hand the section to the table's
  // standard header.
  if (!isNamedSection(title)) return std::make_shared<platform::View>(platform::Rect(0, 0, width, 0));

  // Read at each call, so changed colours show the next time the table asks for a header.
  platform::Value settings = platform::UserDefaults::standard().objectForKey("settings");
  if (!platform::isNonEmptyString(settings, "SectionBarColor")) return nullptr;
  auto bar = std::make_shared<platform::View>(platform::Rect(0, 0, width, kSectionHeaderHeight));
  // A colour that is set but can't be read gives a clear bar, with the title still shown.
  bar->backgroundColor = Commons::colorWithHexString(platform::stringValue(settings, "SectionBarColor"), 1.0)
                             .value_or(platform::Color::clear());
  // Inset 10 points on the left and reaching the right edge: in a table 320 wide it runs from 10
  // to 320, and from 3 to 21 of the bar's 22 points.
  auto label = std::make_shared<platform::Label>(platform::Rect(10, 3, width - 10, 18));
  label->backgroundColor = platform::Color::clear();
  label->text = title;
  // Without a readable colour the label keeps its own default.
  if (auto colour = Commons::colorWithHexString(platform::stringValue(settings, "SectionBarTextColor"), 1.0))
    label->textColor = *colour;
  bar->addSubview(label);
  return bar;
}

void ParentTableViewController::setTitleTextColor(platform::ViewController& target, std::optional<platform::Color>,
                                                  std::optional<platform::Color>) {
  Commons::setTitleTextColorLike(target, *this);
}

void ParentTableViewController::btnTellFriend() {
  TellAFriend::showSheet(*this, sharedAs<platform::ActionSheetDelegate>());
}

void ParentTableViewController::didDismissWithButtonIndex(platform::ActionSheet&, int buttonIndex) {
  // Only the Facebook choice needs the callback, as postToFacebook belongs to the screen and not
  // to the helper.
  TellAFriend::act(buttonIndex, sharing.get(), [this] { postToFacebook(nullptr); });
}

std::string ParentTableViewController::formatTwitterUpdate() { return TellAFriend::twitterUpdate(); }
std::string ParentTableViewController::formatEmailSubject() { return TellAFriend::emailSubject(); }
std::string ParentTableViewController::formatEmailBody() { return TellAFriend::emailBody(); }

void ParentTableViewController::presentModalViewController(
    const std::shared_ptr<platform::ViewController>& controller) {
  ContainerModalRouting::present(*this, controller);
}

void ParentTableViewController::presentModalViewController(
    const std::shared_ptr<platform::ViewController>& controller, bool) {
  ContainerModalRouting::present(*this, controller);
}

// Unlike presenting, the flag counts here: false reaches the routing as given.
void ParentTableViewController::dismissModalViewController(bool animated) {
  ContainerModalRouting::dismiss(*this, animated);
}

}  // namespace zv

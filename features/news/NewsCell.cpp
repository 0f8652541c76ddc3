/*
 * Builds the news row in code and fills it from an article or a tweet. loadInterfaceFile creates
 * and places the labels and pictures, so it has to run before setArticle or setTweet, which write
 * to those labels unchecked. Both setters pass the record's date text through relativeTimeText,
 * which parses it and picks the unit.
 */
#include "features/news/NewsCell.h"

#include <cmath>
#include <cstdio>

#include "features/news/NewsFeedReader.h"
#include "features/news/NewsRecords.h"
#include "framework/screens/RowLabel.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/Image.h"

namespace zv {

namespace {

// The patterns are tried in order and the first that parses wins; nullopt means that none did.
std::optional<platform::Date> newsDateFromText(const std::string& text) {
  // Fixed formats: read in en_US_POSIX whatever the device's language.
  static const char* const patterns[] = {"yyyy-MM-dd HH:mm:ss", "EEE, dd MMM yyyy HH:mm:ss ZZZZ",
                                         "EEE, dd MMM yyyy HH:mm:ss Z"};
  platform::DateFormatter formatter;
  for (const char* pattern : patterns) {
    formatter.setDateFormat(pattern);
    if (auto date = formatter.dateFromString(text)) return date;
  }
  return std::nullopt;
}

std::string countText(const char* format, long long n) {
  char text[64];
  // The cast matches the %d in the formats, and snprintf cuts a text that would not fit the
  // buffer.
  std::snprintf(text, sizeof text, format, static_cast<int>(n));
  return text;
}

}  // namespace

std::string relativeTimeText(const std::string& dateText) {
  auto date = newsDateFromText(dateText);
  if (!date) return "";
  // Fractions are cut, never rounded: 9.9 s is still "right now", 10 s is "10 secs ago", 119 s is
  // "1 min ago" and 172799 s, a second short of two days, is "1 day ago". A date ahead of the
  // clock gives a negative s and reads "right now".
  double s = platform::Date::now().secondsSince1970 - date->secondsSince1970;
  if (s < 0) return "right now";
  if (s < 60) {
    auto n = static_cast<long long>(s);
    return n <= 9 ? "right now" : countText("%d secs ago", n);
  }
  if (s < 3600) {
    auto m = static_cast<long long>(s / 60);
    return m == 1 ? "1 min ago" : countText("%d min ago", m);
  }
  if (s < 86400) {
    auto h = static_cast<long long>(s / 3600);
    return h == 1 ? "1 hr ago" : countText("%d hrs ago", h);
  }
  auto d = static_cast<long long>(s / 86400);
  return d == 1 ? "1 day ago" : countText("%d days ago", d);
}

NewsCell::NewsCell(std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<platform::View> NewsCell::loadInterfaceFile(platform::Responder& owner) {
  // An owner that is no NewsCellOwner is accepted too; the cell then gets the default identifier.
  auto* loader = dynamic_cast<NewsCellOwner*>(&owner);
  auto cell = std::make_shared<NewsCell>(loader ? loader->cellIdentifierToLoad : "ArticleCellIdentifier");
  cell->setFrame(platform::Rect(0, 0, 320, kRowHeight));
  const auto& content = cell->contentView();

  auto picture = std::make_shared<platform::ImageView>(platform::Rect(8, 10, 60, 60));
  picture->contentMode = platform::ContentMode::ScaleAspectFit;
  content->addSubview(picture);
  auto label = [&content](platform::Rect frame, platform::Font font, int lines) {
    return addRowLabel(*content, frame, font, lines);
  };
  cell->thumbImageView = picture;
  cell->titleLabel = label(platform::Rect(76, 6, 236, 18), platform::Font::boldSystemFont(14), 1);
  cell->authorDateLabel = label(platform::Rect(76, 24, 236, 14), platform::Font::systemFont(11), 1);
  cell->contentLabel = label(platform::Rect(76, 40, 236, 42), platform::Font::systemFont(12), 3);
  cell->thumbAuthorLabel = label(platform::Rect(8, 74, 64, 12), platform::Font::systemFont(9), 1);
  cell->pubDateLabel = label(platform::Rect(92, 84, 220, 12), platform::Font::systemFont(10), 1);
  cell->authorDateLabel->textColor = platform::Color::darkGray();
  cell->pubDateLabel->textColor = platform::Color::darkGray();
  auto clock = std::make_shared<platform::ImageView>(platform::Rect(76, 84, 12, 12));
  // Without a bundle or the file the clock view is still added, only without an image, so
  // clockImageView is never null after loading.
  if (auto bundle = platform::Bundle::mainBundle())
    if (auto path = bundle->pathForResource("ic_clock", "png")) clock->image = platform::Image::fromFile(*path);
  content->addSubview(clock);
  cell->clockImageView = clock;
  return cell;
}

void NewsCell::setArticle(const std::shared_ptr<GoogleNewsData>& a) {
  // Held weakly: the cell does not keep the record alive, so a reader must lock the pointer and
  // expect null once the list has been replaced. The other pointer is reset so that a reused cell
  // refers to one record at most.
  article = a;
  tweet.reset();
  // Only the title goes through plainText here; the summary is shown as the record holds it.
  titleLabel->text = NewsFeedReader::plainText(a->title);
  authorDateLabel->text = a->publisher;
  contentLabel->text = a->summary;
  thumbAuthorLabel->text = a->thumbnailPublisher;
  pubDateLabel->text = relativeTimeText(a->publishedDate);
}

void NewsCell::setTweet(const std::shared_ptr<Tweet>& t) {
  // The mirror of setArticle: a row that showed an article before must no longer point to it.
  tweet = t;
  article.reset();
  titleLabel->text = t->userName;
  authorDateLabel->text = t->userID;
  contentLabel->text = t->text;
  pubDateLabel->text = relativeTimeText(t->postDate);
}

}  // namespace zv

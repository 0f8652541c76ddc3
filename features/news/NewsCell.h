// A row of the news tab: an article (title, publisher, summary, picture
// credit) or a tweet (name, handle, text), with how long ago it was
// published beside a clock, and the row's 60 x 60 picture.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class GoogleNewsData;
class Tweet;

// How long ago a date text ("yyyy-MM-dd HH:mm:ss" in the device's zone, or
// the Twitter form "EEE, dd MMM yyyy HH:mm:ss Z") was, on the run loop's
// clock: "right now", "12 secs ago", "1 min ago", "3 hrs ago", "2 days ago".
// Empty for a text in neither form.
std::string relativeTimeText(const std::string& dateText);

class NewsCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(NewsCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "NewsCell";
  static constexpr double kRowHeight = 100;

  explicit NewsCell(std::string reuseIdentifier);
  // Builds the cell; a NewsCellOwner as owner names its reuse identifier.
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  void setArticle(const std::shared_ptr<GoogleNewsData>& a);
  void setTweet(const std::shared_ptr<Tweet>& t);

  std::weak_ptr<GoogleNewsData> article;
  std::weak_ptr<Tweet> tweet;
  std::shared_ptr<platform::Label> titleLabel, authorDateLabel, contentLabel, thumbAuthorLabel, pubDateLabel;
  std::shared_ptr<platform::ImageView> thumbImageView;
  std::shared_ptr<platform::ImageView> clockImageView;
};

// Whoever loads "NewsCell" says which reuse identifier the cell gets.
class NewsCellOwner {
 public:
  virtual ~NewsCellOwner() = default;
  std::string cellIdentifierToLoad = "ArticleCellIdentifier";
};

}  // namespace zv

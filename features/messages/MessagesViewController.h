// The Messages tab: the business's messages from the content server, one
// row a message with its text and its calendar date, in the reply's order,
// pulled to refresh. A background picture named by the feed's first
// message lies behind translucent rows in the alternating row colours.
// Made by the screen factory with its tab_id; owns its background loader.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "framework/screens/PullToRefreshTableViewController.h"

namespace zv {

class MessagesViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(MessagesViewController, PullToRefreshTableViewController)
  static constexpr double kMinRowHeight = 40;
  static constexpr double kMaxRowHeight = 140;

  MessagesViewController() = default;
  // Registers the class with the screen factory; its row sets tab_id.
  static void registerClass();

  int tab_id = 0;

  // The feed address: messages.php with the app code, the device and tab_id.
  std::string messagesFeedURL() const;
  // What the date label shows for a message's "yyyy-MM-dd HH:mm:ss" date:
  // its calendar date, or "" when the text is not such a date.
  static std::string displayDate(const std::string& date);
  // The row for a message title: its height wrapped at the message width
  // plus 20, held between 40 and 140; 40 without a title.
  static double rowHeightForTitle(const std::optional<std::string>& title);
  static double rowHeightForTitle(const std::string& title);

  void viewDidLoad() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  void willMeasureRowsInSection(platform::TableView& tableView, int section, int rows) override;

 private:
  const std::string& shownDate(const std::string& date);

  // Each message date's shown text, worked out once: cells are filled again
  // on every scroll and reload.
  std::unordered_map<std::string, std::string> shownDates_;
};

}  // namespace zv

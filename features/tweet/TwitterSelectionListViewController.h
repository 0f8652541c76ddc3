// The list the tweet composer opens for recipients or hashtags: the items
// offered, each tap choosing or unchoosing one (a checkmark shows which),
// in the order tapped.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "features/tweet/TwitterSelectionListCellView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace zv {

class TwitterSelectionListViewController : public platform::ViewController,
                                           public platform::TableViewDataSource,
                                           public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(TwitterSelectionListViewController, ViewController)
  static constexpr const char* kInterfaceFile = "TwitterSelectionListViewController";
  // The two kinds of list, spelt as the composer names them.
  static constexpr const char* kHashTags = "hashTags";
  static constexpr const char* kRecipients = "receipients";

  TwitterSelectionListViewController();
  static void registerInterfaceFiles();

  std::shared_ptr<platform::TableView> masterTable;
  std::vector<std::string> masterData;
  std::vector<std::string> selectionArray;
  std::string twitterAccountType;
  platform::Color oddRowColour = platform::Color::whiteColor();
  platform::Color evenRowColour = platform::Color::whiteColor();
  platform::Color oddRowTextColour = platform::Color::black();
  platform::Color evenRowTextColour = platform::Color::black();

  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  int numberOfRowsInSection(platform::TableView&, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
};

}  // namespace zv

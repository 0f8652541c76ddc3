// The Information tab's sections, pulled to refresh; a tap opens the
// section's items. A tab descriptor's cat_id opens one section by itself,
// once; its item_id is handed to every items list this one opens.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/PullToRefreshTableViewController.h"

namespace zv {

class InfoSectionViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(InfoSectionViewController, PullToRefreshTableViewController)
  InfoSectionViewController() = default;

  int tab_id = 0;
  // The section to open by itself (0: none); cleared once used.
  int cat_id = 0;

  std::string sectionsFeedURL() const;

  void viewDidLoad() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  void openRow(platform::IndexPath indexPath) override { openSection(indexPath); }
  // Opens the items of the section at indexPath.
  void openSection(platform::IndexPath indexPath);

};

}  // namespace zv

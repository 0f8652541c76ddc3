// A short numbered list of help steps: each row a step number beside the
// step's text, in alternating row colours. It has no data of its own: the
// screen that opens it hands over the texts, the numbers, the colours and a
// title, then pushes it (or gives it to the grid container). Portrait only.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/shell/RowColours.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace zv {

class DetailTableViewCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(DetailTableViewCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "DetailTableViewCell";

  DetailTableViewCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblCount;
  std::shared_ptr<platform::Label> lblDetail;
};

class DetailTableViewContoller : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(DetailTableViewContoller, ViewController)
  static constexpr const char* kInterfaceFile = "DetailTableViewContoller";
  static constexpr const char* kTabletInterfaceFile = "DetailTableViewContoller-iPad";
  static constexpr double kRowHeight = 74;

  // The device's interface file.
  DetailTableViewContoller();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
  // The list's and its row's interface files; every feature that opens the
  // list calls it from its screen registration.
  static void registerInterfaceFiles();

  // What a help or info button does: the steps (English, looked up in the
  // strings bundle here) numbered from "1", in the opener's row colours,
  // titled "Help" with a title label in the opener's own title style, offered
  // to the grid container and pushed on the opener's navigation controller
  // when the container leaves it to the opener.
  static std::shared_ptr<DetailTableViewContoller> openHelp(platform::ViewController& opener,
                                                            const RowColours& colours,
                                                            const std::vector<std::string>& steps);

  // The step texts, and the numbers shown beside them index for index; a
  // text without a number shows none.
  std::vector<std::string> masterData;
  std::vector<std::string> masterDataCounter;
  platform::Color oddRowColour = platform::Color::whiteColor();
  platform::Color evenRowColour = platform::Color::whiteColor();
  platform::Color oddRowTextColour = platform::Color::black();
  platform::Color evenRowTextColour = platform::Color::black();

  std::shared_ptr<platform::TableView> masterTableView;
  // Receives each row loaded from the row's interface file.
  std::shared_ptr<DetailTableViewCell> tblCell;

  void viewDidLoad() override;
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override {
    return orientation == platform::InterfaceOrientation::Portrait;
  }

  int numberOfRowsInSection(platform::TableView&, int) override { return static_cast<int>(masterData.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
  std::optional<platform::IndexPath> willSelectRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return std::nullopt;
  }
};

}  // namespace zv

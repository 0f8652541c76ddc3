// The around-us places as a list: a row per place with its name and group,
// an info button for its description, and a tap that opens the place on
// its own map. A toolbar button per group hides or shows its places. It
// loads nothing: the map screen hands it the reply it loaded.
#pragma once
#include <memory>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace zv {

// A row of the around-us list: the place's name over its group, and an info button.
class AroundUsCellView : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(AroundUsCellView, TableViewCell)
  static constexpr const char* kInterfaceFile = "AroundUsCellView";
  AroundUsCellView();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblPlaceName;
  std::shared_ptr<platform::Label> lblDistance;
  std::shared_ptr<platform::ImageView> btnInfoImageView;
  std::shared_ptr<platform::Button> btnInfo;
};

class AroundUsListViewController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(AroundUsListViewController, ViewController)
  static constexpr const char* kInterfaceFile = "AroundUsListViewController";
  static constexpr double kRowHeight = 60;

  AroundUsListViewController();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  // The around-us reply.
  platform::Value masterData;
  void setMasterData(const platform::Value& reply) { masterData = reply; }
  // The places listed, one a row.
  std::vector<platform::Value> arrayList;
  std::vector<platform::Value> m_arrRed, m_arrGreen, m_arrPurple;
  bool m_showRed = true, m_showGreen = true, m_showPurple = true;
  platform::Color oddRowColour, evenRowColour, oddRowTextColour, evenRowTextColour;
  bool useAlternatingRowColours = false;
  bool useTextColours = false;

  std::shared_ptr<platform::TableView> masterTableView;
  std::shared_ptr<platform::Toolbar> toolbar;

  void populateData();
  void swapPins(int group);
  // The info button of row: the place's description in the app's browser.
  void displayPOIInfo(int row);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override {
    return orientation == platform::InterfaceOrientation::Portrait;
  }

  int numberOfRowsInSection(platform::TableView&, int) override { return static_cast<int>(arrayList.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

 private:
  std::vector<platform::Value>& groupPlaces(int group);
  bool& groupShown(int group);
  std::vector<std::shared_ptr<platform::Button>> groupButtons_;
};

}  // namespace zv

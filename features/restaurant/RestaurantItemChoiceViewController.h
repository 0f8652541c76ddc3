// A list of choices for one step of the restaurant booking (areas,
// sessions, party sizes or times); a tap stores the choice in user
// defaults under settingName (and its id under settingIDName) and closes.
#pragma once
#include <memory>
#include <string>

#include "features/restaurant/RestaurantChoiceDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace zv {

class RestaurantItemChoiceViewController : public platform::ViewController,
                                           public platform::TableViewDataSource,
                                           public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(RestaurantItemChoiceViewController, ViewController)

  // Texts, or dictionaries with "description" and "id".
  platform::Value data = platform::Value::array();
  std::string settingName;
  std::string settingIDName;
  std::weak_ptr<RestaurantChoiceDelegate> delegate;
  std::shared_ptr<platform::TableView> tableView;

  void loadView() override;
  int numberOfRowsInSection(platform::TableView&, int) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;
};

}  // namespace zv

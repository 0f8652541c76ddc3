// One event of the events manager: its cover photo across the top, a tab
// strip (About, Comments, Attend, Gallery) under it and one table whose
// content follows the tab; the About text is the event's HTML in a web view
// below the strip. "+" puts the event into the device's calendar with a
// reminder half an hour before it starts.
#pragma once
#include <memory>
#include <string>

#include "features/events/TabPanel.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/FeedLoad.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/ParentDetailViewController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace platform {
class EventStore;
}

namespace zv {

class EventManagerDetailViewController : public ParentDetailViewController,
                                         public TabPanelDelegate,
                                         public AsyncImageViewDelegate,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(EventManagerDetailViewController, ParentDetailViewController)
  static constexpr const char* kInterfaceFile = "EventManagerDetailViewController";
  static constexpr int kCoverTag = 1999;
  enum Tab { kAbout = 0, kComments = 1, kAttend = 2, kGallery = 3 };

  EventManagerDetailViewController();
  ~EventManagerDetailViewController() override;
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  int tab_id = 0;
  platform::Value cur_event = platform::Value::object();
  platform::Value event_detail = platform::Value::object();
  platform::Color evenRowColor = platform::Color::whiteColor();
  platform::Color oddRowColor = platform::Color::whiteColor();
  platform::Color oddRowTextColour = platform::Color::black();
  platform::Color evenRowTextColour = platform::Color::black();

  std::shared_ptr<platform::View> topView;
  std::shared_ptr<platform::ImageView> coverPhotoView;
  std::shared_ptr<platform::TableView> detailTable;
  std::shared_ptr<platform::View> bottomToolBarView;
  std::shared_ptr<TabPanel> tabPanel;
  std::shared_ptr<platform::WebView> infoView;
  std::shared_ptr<AsyncImageView> backgroundImageView;
  int selectedTabIndex = kAbout;
  double rowHeight = 44;
  FeedLoad connEventDetail;

  // The event's start from its "date" and "timefrom"; nullopt when either
  // is missing or unreadable.
  static std::optional<platform::Date> eventStart(const platform::Value& event);
  // The query of every request about this event: the standard arguments and id.
  ContentRequest::Args eventArgs() const;

  void DidSelectTab(int index, const std::string& title) override;
  void handlePlus();
  void addEventToCalendar();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
  void childViewDidAppear(bool animated) override;

  int numberOfRowsInSection(platform::TableView&, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;

  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

 protected:
  // Shows the spinner; the caller's completion hides it.
  void startRequest(FeedLoad& load, const std::string& name, ContentRequest::Args args,
                    std::function<void(const FeedResult&)> parse);
  void connectionFailed();

 private:
  void parseEventDetail(const FeedResult& result);
};

}  // namespace zv

// The score card: named counters stepped up and down with plus and minus
// buttons. Names, a message and the results address come from the feed;
// the counts stay on the device per tab and counter number, across
// restarts, and go out as an HTML table by mail.
#pragma once
#include <memory>
#include <string>

#include "framework/screens/AMDetailViewController.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

namespace zv {

class StatRecorderViewController : public AMDetailViewController,
                                   public platform::AlertViewDelegate,
                                   public platform::MailComposeViewControllerDelegate {
 public:
  ZV_CLASS_NAME(StatRecorderViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "StatRecorderViewController";
  static constexpr const char* kPadInterfaceFile = "StatRecorderViewController-iPad";
  static constexpr int kMinusTagBase = 1000;
  static constexpr int kPlusTagBase = 2000;
  static constexpr int kBackgroundTag = 4999;

  StatRecorderViewController() = default;
  ~StatRecorderViewController() override;
  static void registerInterfaceFiles();

  // User defaults key of counter number (from 1) of a tab: "scoreCard<tab>,<number>".
  static std::string counterKey(int tabId, int number);

  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::ScrollView> scrollView;
  std::shared_ptr<platform::View> contentView;
  int tab_id = 0;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void populateFromDetail() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  void minusValue(int tag);
  void addValue(int tag);
  void email();
  // The results mail's HTML body.
  std::string resultsBody() const;
  void refreshScoreCard();
  void clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override;
  void mailComposeController(platform::MailComposeViewController& controller, platform::MailComposeResult result,
                             const std::optional<platform::Error>& error) override;


 private:
  void step(int number, int by);
  void buildRows(const std::shared_ptr<platform::Image>& buttonImage);
  // A failed load still offers Email Results, under a line that says the card could not load.
  void connectionDidFinishLoading() override;
  void didFailWithError(const platform::Error& error) override;
  std::size_t fieldCount() const;
  std::shared_ptr<platform::AlertView> resetAlert_;
};

}  // namespace zv

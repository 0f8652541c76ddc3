// A screen for tests that writes each lifecycle call it gets, as
// "Name.call", into a shared log.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform::testing {

using Log = std::vector<std::string>;

// Turns the lifecycle calls a screen receives into lines of text in a log that several screens can
// share, so one list shows the order of calls across them. Each override goes through note and
// does nothing else; the base class's version is not called. The log pointer must not be null, as
// note writes through it unchecked.
class RecordingController : public ViewController {
 public:
  ZV_CLASS_NAME(RecordingController, ViewController)
  RecordingController(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {
    setTitle(name_);
  }
  void viewDidLoad() override { note("viewDidLoad"); }
  void viewDidUnload() override { note("viewDidUnload"); }
  // The bool is left out of the entry, so both values log the same text.
  void viewWillAppear(bool) override { note("viewWillAppear"); }
  void viewDidAppear(bool) override { note("viewDidAppear"); }
  void viewWillDisappear(bool) override { note("viewWillDisappear"); }
  void viewDidDisappear(bool) override { note("viewDidDisappear"); }

 private:
  void note(const char* what) { log_->push_back(name_ + "." + what); }
  std::string name_;
  std::shared_ptr<Log> log_;
};

inline std::shared_ptr<RecordingController> recording(const std::string& name, const std::shared_ptr<Log>& log) {
  return std::make_shared<RecordingController>(name, log);
}

}  // namespace platform::testing

// A list screen as the features write them, for the benchmarks: it names
// its whole feed address and a cache lifetime, and shows each row's picture
// from one key through the base's row-image queue.
#pragma once
#include <memory>
#include <string>

#include "framework/screens/AMMasterViewController.h"

namespace zvbench {

class BenchListScreen : public zv::AMMasterViewController {
 public:
  ZV_CLASS_NAME(BenchListScreen, AMMasterViewController)
  // imageKey: the row key holding the picture's address; empty for none.
  explicit BenchListScreen(std::string feed, std::string imageKey = {});

  void viewDidLoad() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;

  // Rows in every section.
  std::size_t rowCount() const;
  // Pictures asked for, and of those the ones that arrived.
  std::size_t imagesAsked() const { return cachedImages.size(); }
  std::size_t imagesLoaded() const;

 private:
  std::string feed_;
  std::string imageKey_;
};

}  // namespace zvbench

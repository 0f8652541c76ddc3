/*
 * Hands its feed address to the base list screen, then counts what the base holds: rows in
 * masterData, pictures in cachedImages.
 */
#include "bench/BenchListScreen.h"

#include "framework/content/ContentRequest.h"

namespace zvbench {

BenchListScreen::BenchListScreen(std::string feed, std::string imageKey)
    : feed_(std::move(feed)), imageKey_(std::move(imageKey)) {}

void BenchListScreen::viewDidLoad() {
  // Both fields are set before the base's viewDidLoad runs, so they are in place for it.
  feedURL = feed_;
  cacheExpiry = zv::ContentRequest::kDefaultCacheExpiry;
  AMMasterViewController::viewDidLoad();
}

void BenchListScreen::populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                                   platform::IndexPath indexPath) {
  AMMasterViewController::populateCell(cell, item, indexPath);
  if (!imageKey_.empty())
    cell->imageView()->image = cachedImageForURL(platform::stringValue(item, imageKey_), cell, indexPath);
}

std::size_t BenchListScreen::rowCount() const {
  std::size_t rows = 0;
  for (const auto& section : masterData) rows += section.size();
  return rows;
}

std::size_t BenchListScreen::imagesLoaded() const {
  std::size_t loaded = 0;
  // A null entry adds 0: three addresses with one still null give 2.
  for (const auto& [url, image] : cachedImages) loaded += image != nullptr;
  return loaded;
}

}  // namespace zvbench

// What the wall manager's three views ask of it: another page of posts, and
// a screen opened on its behalf.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

namespace zv {

class WallPostVCDelegate {
 public:
  virtual ~WallPostVCDelegate() = default;
  virtual void loadMoreRecordsWithOffset(int offset) = 0;
  virtual void moveToNextViewController(const std::shared_ptr<platform::ViewController>& screen) = 0;
};

// The wall's posts in the order the pages came: one list that the manager
// appends each page to and its views read, so a page costs its own posts.
// Copies share the list; the list view keeps each row's measured height in
// its record.
class SharedWallPosts {
 public:
  std::size_t size() const { return posts_->size(); }
  bool empty() const { return posts_->empty(); }
  platform::Value& operator[](std::size_t i) { return (*posts_)[i]; }
  const platform::Value& operator[](std::size_t i) const { return (*posts_)[i]; }
  std::vector<platform::Value>::const_iterator begin() const { return posts_->begin(); }
  std::vector<platform::Value>::const_iterator end() const { return posts_->end(); }
  operator const std::vector<platform::Value>&() const { return *posts_; }
  void push_back(platform::Value post) { posts_->push_back(std::move(post)); }
  void clear() { posts_->clear(); }
  bool sharesWith(const SharedWallPosts& other) const { return posts_ == other.posts_; }

 private:
  std::shared_ptr<std::vector<platform::Value>> posts_ = std::make_shared<std::vector<platform::Value>>();
};

// The size of the manager's three views: their interface files' own.
platform::Size wallChildViewSize();

}  // namespace zv

// A JSON value held once and read by several holders: copies share the one
// value, and giving a holder another value replaces what it reads, never
// what the others read. A music list of thousands of tracks is held by its
// screen, the app and the player at once this way.
#pragma once
#include <cstddef>
#include <memory>
#include <utility>

#include "platform/foundation/Value.h"

namespace platform {

class SharedValue {
 public:
  // An empty array.
  SharedValue() : value_(emptyArray()) {}
  SharedValue(Value value) : value_(std::make_shared<const Value>(std::move(value))) {}  // NOLINT: a list is given as one
  explicit SharedValue(std::shared_ptr<const Value> value) : value_(value ? std::move(value) : emptyArray()) {}

  const Value& operator*() const { return *value_; }
  const Value* operator->() const { return value_.get(); }
  operator const Value&() const { return *value_; }  // NOLINT: read wherever a value is read

  bool is_array() const { return value_->is_array(); }
  bool empty() const { return value_->empty(); }
  std::size_t size() const { return value_->size(); }
  const Value& at(std::size_t i) const { return value_->at(i); }
  const Value& operator[](std::size_t i) const { return (*value_)[i]; }
  Value::const_iterator begin() const { return value_->cbegin(); }
  Value::const_iterator end() const { return value_->cend(); }

  // The same value, not an equal one.
  bool sharesWith(const SharedValue& other) const { return value_ == other.value_; }

  friend bool operator==(const SharedValue& a, const SharedValue& b) {
    return a.value_ == b.value_ || *a.value_ == *b.value_;
  }
  friend bool operator==(const SharedValue& a, const Value& b) { return *a.value_ == b; }

 private:
  static const std::shared_ptr<const Value>& emptyArray() {
    static const std::shared_ptr<const Value> empty = std::make_shared<const Value>(Value::array());
    return empty;
  }
  std::shared_ptr<const Value> value_;
};

}  // namespace platform

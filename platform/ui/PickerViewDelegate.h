// What a picker shows on each row and who hears a pick. Optional operations.
#pragma once
#include <memory>
#include <string>

namespace platform {

class PickerView;
class View;

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string titleForRow(PickerView&, int /*row*/, int /*component*/) { return ""; }
  virtual std::shared_ptr<View> viewForRow(PickerView&, int /*row*/, int /*component*/) { return nullptr; }
  virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

}  // namespace platform

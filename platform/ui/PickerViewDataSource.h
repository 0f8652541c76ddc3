// Where a picker gets its components (wheels) and their row counts.
#pragma once

namespace platform {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView&) = 0;
  virtual int numberOfRowsInComponent(PickerView&, int component) = 0;
};

}  // namespace platform

// Spinning wheels of rows, one per component. Headless it shows the
// selected row of each wheel as a label (or the delegate's view); the
// driver picks rows with userSelectRow.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/View.h"

namespace platform {

class PickerView : public View {
 public:
  ZV_CLASS_NAME(PickerView, View)
  PickerView();
  explicit PickerView(Rect frame);

  void setDataSource(const std::shared_ptr<PickerViewDataSource>& d) { dataSource_ = d; }
  void setDelegate(const std::shared_ptr<PickerViewDelegate>& d) { delegate_ = d; }
  std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }

  int numberOfComponents() const;
  int numberOfRowsInComponent(int component) const;
  void reloadAllComponents();
  void reloadComponent(int component);
  // Programmatic: the delegate is not told. Out-of-range rows are ignored.
  void selectRow(int row, int component, bool animated = false);
  // -1 when the component has no rows.
  int selectedRowInComponent(int component) const;
  // The user spun a wheel to row: selects it and tells didSelectRow.
  void userSelectRow(int row, int component);
  // The first row titled title in component, or -1.
  int rowWithTitle(const std::string& title, int component) const;

  void layoutSubviews() override;

  bool showsSelectionIndicator = false;

 private:
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<int> selected_;
  std::vector<std::shared_ptr<View>> shown_;
};

}  // namespace platform

/*
 * Shows the selected row of each component, with counts from the data source and titles or views
 * from the delegate, both held weakly. selected_ stores one row index per component, while counts
 * are asked for afresh each time. The two can therefore differ in size until selectRow or
 * layoutSubviews reloads.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

namespace platform {

PickerView::PickerView() : PickerView(Rect(0, 0, 320, 216)) {}
PickerView::PickerView(Rect frame) : View(frame) { backgroundColor = Color::whiteColor(); }

int PickerView::numberOfComponents() const {
  auto ds = dataSource_.lock();
  return ds ? std::max(0, ds->numberOfComponentsInPickerView(const_cast<PickerView&>(*this))) : 0;
}

int PickerView::numberOfRowsInComponent(int component) const {
  auto ds = dataSource_.lock();
  if (!ds || component < 0 || component >= numberOfComponents()) return 0;
  return std::max(0, ds->numberOfRowsInComponent(const_cast<PickerView&>(*this), component));
}

void PickerView::reloadAllComponents() {
  int n = numberOfComponents();
  // Components that remain keep their row; added ones start at row 0.
  selected_.resize(static_cast<std::size_t>(n), 0);
  for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int component) {
  if (component < 0 || component >= static_cast<int>(selected_.size())) return;
  int rows = numberOfRowsInComponent(component);
  auto& s = selected_[static_cast<std::size_t>(component)];
  // Row 7 with 5 rows left becomes 4. No rows is handled apart, since clamp needs its upper bound
  // not below its lower.
  s = rows == 0 ? 0 : std::clamp(s, 0, rows - 1);
}

void PickerView::selectRow(int row, int component, bool) {
  if (static_cast<int>(selected_.size()) != numberOfComponents()) reloadAllComponents();
  if (component < 0 || component >= static_cast<int>(selected_.size())) return;
  if (row < 0 || row >= numberOfRowsInComponent(component)) return;
  selected_[static_cast<std::size_t>(component)] = row;
}

int PickerView::selectedRowInComponent(int component) const {
  if (component < 0 || component >= static_cast<int>(selected_.size())) {
    // Not reloaded yet, so this answers with the row a reload would give.
    return numberOfRowsInComponent(component) > 0 ? 0 : -1;
  }
  return numberOfRowsInComponent(component) > 0 ? selected_[static_cast<std::size_t>(component)] : -1;
}

void PickerView::userSelectRow(int row, int component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return;
  selectRow(row, component);
  // Keeps the picker alive if the delegate drops it during the call.
  auto keep = weak_from_this().lock();
  if (auto d = delegate()) d->didSelectRow(*this, row, component);
}

int PickerView::rowWithTitle(const std::string& title, int component) const {
  auto d = delegate_.lock();
  if (!d) return -1;
  int rows = numberOfRowsInComponent(component);
  for (int r = 0; r < rows; ++r)
    if (d->titleForRow(const_cast<PickerView&>(*this), r, component) == title) return r;
  return -1;
}

void PickerView::layoutSubviews() {
  if (static_cast<int>(selected_.size()) != numberOfComponents()) reloadAllComponents();
  // Each layout builds its row views afresh, so the former ones must go first or they would pile
  // up.
  for (auto& v : shown_) v->removeFromSuperview();
  shown_.clear();
  int n = static_cast<int>(selected_.size());
  if (n == 0) return;
  Rect b = bounds();
  // Leaves 10 points at each side: two components in 320 points get 150 each, at x 10 and 160.
  double w = (b.width() - 20) / n;
  auto d = delegate();
  for (int c = 0; c < n; ++c) {
    int row = selectedRowInComponent(c);
    if (row < 0) continue;
    std::shared_ptr<View> v = d ? d->viewForRow(*this, row, c) : nullptr;
    if (!v) {
      auto label = std::make_shared<Label>();
      label->text = d ? d->titleForRow(*this, row, c) : "";
      label->font = Font::boldSystemFont(20);
      label->textAlignment = TextAlignment::Center;
      v = label;
    }
    v->setFrame(Rect(10 + w * c, (b.height() - 44) / 2, w, 44));
    addSubview(v);
    shown_.push_back(v);
  }
}

}  // namespace platform

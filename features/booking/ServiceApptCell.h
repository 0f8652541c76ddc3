// A row of upcoming or past appointments: the day and month of the
// appointment beside the service's name, and an arrow.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class ServiceApptCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(ServiceApptCell, TableViewCell)
  static constexpr const char* kReuseIdentifier = "ServiceCell";
  static constexpr double kRowHeight = 60;

  ServiceApptCell();

  std::shared_ptr<platform::Label> dayOfMonthLabel, monthLabel, serviceLabel;
  std::shared_ptr<platform::ImageView> nextArrowImage;

  // The row's moment from an appointment record: its date and start minute,
  // read in the device's zone; nullopt when the date does not read.
  static std::optional<double> apptMoment(const platform::Value& appointment);
  // Day "dd" and month "MMM" in upper case, read in the device's zone.
  void setApptDate(double secondsSince1970);
};

}  // namespace zv

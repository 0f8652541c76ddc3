// One row of the note list: the note's text over how long ago it was
// written. Built by the interface file "NoteCell".
#pragma once
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class NoteCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(NoteCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "NoteCell";
  static constexpr const char* kReuseIdentifier = "NoteCellIdentifier";
  static constexpr double kHeight = 60;

  NoteCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> title;
  std::shared_ptr<platform::Label> createdDay;
};

}  // namespace zv

// The screen on which a signed-in user writes a wall post or a reply. The
// opening screen gives it the poster's identity, the position and the tab;
// built by the interface file "CommentVC" ("CommentVC-iPad" on tablets).
#pragma once
#include <string>

#include "framework/screens/ParentViewController.h"

namespace zv {

class CommentVC : public ParentViewController {
 public:
  ZV_CLASS_NAME(CommentVC, ParentViewController)
  static constexpr const char* kPhoneInterfaceFile = "CommentVC";
  static constexpr const char* kPadInterfaceFile = "CommentVC-iPad";
  CommentVC();
  static void registerInterfaceFiles();

  std::string userType, userId, userName;
  std::string latitude, longitude;
  int tab_id = 0;
  long long parent_id = 0;
};

}  // namespace zv

// The URL any screen can carry beside its own state: the screen factory
// leaves a tab's icon address on the tab's screen and the tablet More list
// reads it back. List and detail screens keep their own connectionURL (their
// feed request's address), and these functions read and write that one.
#pragma once
#include <string>

namespace platform {
class ViewController;
}

namespace zv {

// Empty when nothing is attached.
std::string connectionURL(const platform::ViewController& screen);
// An empty url leaves the current one. The URL lives as long as the screen.
void setConnectionURL(platform::ViewController& screen, const std::string& url);

}  // namespace zv

// The draw functions of the platform's own view classes (labels, images,
// buttons, bars, table cells, controls). The renderer registers them once,
// before any other drawer, so later registrations override them.
#pragma once

namespace platform {

void registerStandardDrawers();

}  // namespace platform

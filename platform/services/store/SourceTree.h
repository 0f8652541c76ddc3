// Where the build came from. The path is written into a file generated in
// the build folder (SourceTree.cpp.in), compiled on its own: it differs in
// every clone, and on a library's batch it would cost the whole batch its
// cached compile.
#pragma once

namespace platform {

// The source tree's resources folder, as configured.
const char* sourceTreeResourcesFolder();

}  // namespace platform

// A picture compared with its golden one. Anti-aliasing may put every
// pixel off by a little, and a few pixels (text edges) by more, so a font
// update passes; a missing table, a lost line of text or a white block
// does not.
#pragma once
#include <filesystem>
#include <string>

#include "platform/ui/Image.h"

namespace zvtest {

// Empty when the picture matches: the same size, and no more than one
// pixel in 200 with a channel more than 48 (of 255) from the golden's.
// Otherwise what is off, for a failure message.
std::string differenceFromGolden(const platform::Image& picture, const platform::Image& golden);

// The same for two PNG files; a file that cannot be read is a difference.
std::string differenceFromGolden(const std::filesystem::path& picture, const std::filesystem::path& golden);

}  // namespace zvtest

// Golden text files for screen tests: a test compares what it produced (a
// tree dump, usually) with a file kept beside the test source, under
// golden/. Set ZV_UPDATE_GOLDEN=1 to write the files anew instead of
// comparing; review the diff before committing them.
#pragma once
#include <filesystem>
#include <string>

namespace zvtest {

// Compares text with <folder of testFile>/golden/<name>.txt. A missing file
// fails (and is written when updating). The failure shows a line diff.
void expectGolden(const std::string& text, const std::string& testFile, const std::string& name);

// The folder of a test source named by __FILE__, from any build folder.
std::filesystem::path sourceFolderOf(const std::string& testFile);

}  // namespace zvtest

// EXPECT_GOLDEN(driver.tree(), "messages-loaded")
#define EXPECT_GOLDEN(text, name) ::zvtest::expectGolden((text), __FILE__, (name))

#include "platform/services/testing/QrCodePicture.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace platform {

bool writeQrCodePng(const std::filesystem::path& path, const std::string& text, int dotSize) {
  // Arguments go to the tool as they are, never through a shell; "--"
  // keeps a text that starts with a dash a text.
  std::vector<std::string> args = {"qrencode", "-t", "PNG", "-s", std::to_string(dotSize), "-m", "4",
                                   "-o",       path.string(), "--", text};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "qrencode", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(path);
}

}  // namespace platform

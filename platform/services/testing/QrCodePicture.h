// Test pictures of QR codes, drawn by the qrencode tool (scripts/setup
// installs it).
#pragma once
#include <filesystem>
#include <string>

namespace platform {

// Writes a PNG of text encoded as a QR code (dotSize pixels per module,
// a quiet zone of 4 modules) to path; false when qrencode failed.
bool writeQrCodePng(const std::filesystem::path& path, const std::string& text, int dotSize = 4);

}  // namespace platform

#include "platform/ui/Font.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <optional>
#include <vector>

#include "platform/foundation/Strings.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {

Font Font::named(const std::string& name, double size) {
  std::string lower = asciiLowercase(name);
  // Style words follow the family ("Arial-BoldItalicMT", "Helvetica-Oblique").
  auto dash = lower.find('-');
  std::string style = dash == std::string::npos ? "" : lower.substr(dash + 1);
  Font font{name, size, false, false};
  font.bold = style.find("bold") != std::string::npos || style.find("black") != std::string::npos ||
              style.find("heavy") != std::string::npos;
  font.italic = style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
  return font;
}

double Font::lineHeight() const { return TextLayout::lineHeightOf(*this); }

namespace {

// Lists measure the same titles at the same width again on every reload and
// scroll; a Pango layout per question is most of a row's cost.
class MeasureCache {
 public:
  Size measure(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode, int maxLines) {
    key_.clear();
    append(font.name);
    append(text);
    double numbers[] = {font.pointSize, maxWidth};
    key_.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    int flags[] = {font.bold, font.italic, static_cast<int>(mode), maxLines};
    key_.append(reinterpret_cast<const char*>(flags), sizeof flags);
    const Fingerprint print = fingerprintOf(key_);
    if (const Entry* found = find(print)) return found->size;
    // A wrapped title is worked out from its words' widths where that is
    // exact; the rest, and whatever the words can't answer, Pango lays out.
    std::optional<Size> fromWords;
    if (mode == LineBreakMode::WordWrap) fromWords = measureWrappedWords(text, font, maxWidth, maxLines);
    Size size = fromWords ? *fromWords : TextLayout(text, font, maxWidth, mode, maxLines).size();
    keep(print, size);
    return size;
  }

 private:
  static constexpr std::size_t kLimit = 8192;
  // A question is kept by two 64-bit hashes of different make rather than
  // a copy of its text: a list's first fill asks once per row, and copies of
  // a thousand titles were most of the memory (and the fresh pages) the
  // fill touched. Two texts agreeing in all 128 bits is not to be met.
  struct Fingerprint {
    std::uint64_t first, second;
    bool operator==(const Fingerprint&) const = default;
  };
  // The answers in the order asked, and an open-addressed table of their
  // places (one more than the index; 0 empty), at most half full: a node
  // per answer took twice the room, and a list's first fill touches every
  // page of what it keeps.
  struct Entry {
    Fingerprint print;
    Size size;
  };
  const Entry* find(const Fingerprint& print) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = std::size_t(print.first) & mask;; at = (at + 1) & mask) {
      const std::uint32_t place = slots_[at];
      if (place == 0) return nullptr;
      if (entries_[place - 1].print == print) return &entries_[place - 1];
    }
  }
  void keep(const Fingerprint& print, const Size& size) {
    // Bounded: a long session's texts start afresh rather than grow without end.
    if (entries_.size() >= kLimit) {
      entries_.clear();
      slots_.assign(slots_.size(), 0);
    }
    if ((entries_.size() + 1) * 2 > slots_.size()) {
      slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
      for (std::size_t i = 0; i < entries_.size(); ++i) place(entries_[i].print, std::uint32_t(i + 1));
    }
    entries_.push_back({print, size});
    place(print, std::uint32_t(entries_.size()));
  }
  void place(const Fingerprint& print, std::uint32_t index) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = std::size_t(print.first) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = index;
  }
  static Fingerprint fingerprintOf(std::string_view key) {
    std::uint64_t mixed = 0x243F6A8885A308D3ull ^ key.size();
    std::size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, key.data() + i, 8);
      mixed = (mixed ^ word) * 0x9E3779B97F4A7C15ull;
      mixed ^= mixed >> 29;
    }
    for (; i < key.size(); ++i) mixed = (mixed ^ static_cast<unsigned char>(key[i])) * 0x100000001B3ull;
    mixed ^= mixed >> 32;
    mixed *= 0xD6E8FEB86659FD93ull;
    mixed ^= mixed >> 32;
    return {std::hash<std::string_view>()(key), mixed};
  }
  void append(const std::string& s) {
    std::size_t n = s.size();
    key_.append(reinterpret_cast<const char*>(&n), sizeof n);
    key_.append(s);
  }
  std::string key_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;
};

}  // namespace

Size measureText(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode, int maxLines) {
  thread_local MeasureCache cache;
  return cache.measure(text, font, maxWidth, mode, maxLines);
}

}  // namespace platform

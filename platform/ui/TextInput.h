// Value types shared by the editable text controls: the edited range (in
// bytes of the UTF-8 text) and the keyboard settings a field asks for.
#pragma once
#include <cstddef>

namespace platform {

struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  bool operator==(const TextRange&) const = default;
};

enum class KeyboardType {
  Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad,
};
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };

}  // namespace platform

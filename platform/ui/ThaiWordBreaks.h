// Where libthai's dictionary ends the words of a run of Thai, found as its
// word breaker finds them, at about a quarter of its cost.
//
// libthai's maximal matching walks its dictionary (a libdatrie trie) from
// every place a word may start, and a path that meets letters no word goes
// on with looks ahead for three words to resume at; each step is calls into
// libdatrie (its alphabet map, double array and tail) and most of a run's
// time. This is the same search, path for path in the same order, over the
// same dictionary file read into arrays of our own and walked inline as
// libdatrie walks them, without an allocation per path.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace platform::textmeasure {

// Appends where libthai's word breaker (th_brk_find_breaks, as Pango's
// tailoring asks it) breaks codes, a run of Thai letters, vowels and marks
// (thaiLetter): character indices from 1 to codes.size() - 1, ascending.
// False where the dictionary can't be read; breaks is then as it was.
bool thaiDictionaryBreaks(std::span<const std::uint32_t> codes, std::vector<std::uint32_t>& breaks);

// Reads the dictionary (about 0.6 MB) if not yet read: for a worker to do
// before the main thread's first Thai run.
void loadThaiDictionary();

}  // namespace platform::textmeasure

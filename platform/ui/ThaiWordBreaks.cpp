#include "platform/ui/ThaiWordBreaks.h"

#include <thai/thctype.h>
#include <thai/tis.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace platform::textmeasure {

namespace {

// libthai's dictionary as libdatrie keeps it (the file holds its arrays as
// they are in memory, big-endian): an alphabet map, a double array and the
// tails of words past the prefixes they share. Read here into arrays of our
// own, walked as libdatrie walks them, without a call per letter.
class ThaiTrie {
 public:
  // A state: a cell of the double array, or (kInTail set) a place in tails_.
  static constexpr std::uint32_t kInTail = 1u << 31;
  static constexpr std::uint32_t kNone = UINT32_MAX;
  static constexpr std::uint32_t kRoot = 2;

  // Empty where the file is not one libdatrie wrote with one range of letters.
  static std::unique_ptr<ThaiTrie> read(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    std::vector<unsigned char> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0)
      if (const long size = std::ftell(file); size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        bytes.resize(std::size_t(size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
      }
    std::fclose(file);
    std::size_t at = 0;
    auto int32 = [&](std::int32_t& value) {
      if (at + 4 > bytes.size()) return false;
      value = std::int32_t(std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                           std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]));
      at += 4;
      return true;
    };
    auto trie = std::make_unique<ThaiTrie>();
    std::int32_t value = 0, ranges = 0, cells = 0, first = 0, last = 0;
    if (!int32(value) || std::uint32_t(value) != 0xD9FCD9FCu || !int32(ranges) || ranges != 1 || !int32(first) ||
        !int32(last) || first <= 0 || last < first)
      return nullptr;
    trie->firstLetter_ = std::uint32_t(first);
    trie->lastLetter_ = std::uint32_t(last);
    if (!int32(value) || std::uint32_t(value) != 0xDAFCDAFCu || !int32(cells) || cells < 3) return nullptr;
    trie->cells_.resize(std::size_t(cells));
    for (std::int32_t n = 1; n < cells; ++n)
      if (!int32(trie->cells_[std::size_t(n)].base) || !int32(trie->cells_[std::size_t(n)].check)) return nullptr;
    std::int32_t tails = 0;
    if (!int32(value) || std::uint32_t(value) != 0xDFFCDFFCu || !int32(value) || !int32(tails) || tails < 0)
      return nullptr;
    trie->tailStarts_.resize(std::size_t(tails));
    trie->tails_.reserve(bytes.size() - at);
    for (std::int32_t n = 0; n < tails; ++n) {
      std::int32_t nextFree = 0, data = 0;
      if (!int32(nextFree) || !int32(data) || at + 2 > bytes.size()) return nullptr;
      const std::int16_t length16 = std::int16_t(std::uint16_t(bytes[at] << 8 | bytes[at + 1]));
      at += 2;
      const std::size_t length = std::size_t(length16);
      if (length16 < 0 || at + length > bytes.size()) return nullptr;
      trie->tailStarts_[std::size_t(n)] = std::uint32_t(trie->tails_.size());
      trie->tails_.insert(trie->tails_.end(), bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + length));
      trie->tails_.push_back(0);
      at += length;
    }
    if (trie->tails_.size() >= kInTail) return nullptr;
    // Cells past the array read as libdatrie reads them (0): added, so that
    // a step past a cell's children needs no check of the array's end.
    const std::int64_t letters = std::int64_t(last) - first + 1;
    std::int64_t reach = std::int64_t(trie->cells_.size());
    for (const Cell& cell : trie->cells_)
      if (cell.base >= 0) reach = std::max(reach, std::int64_t(cell.base) + letters + 1);
    if (reach >= INT32_MAX) return nullptr;
    trie->cells_.resize(std::size_t(reach));
    // Each step's second look, found once: a cell leading to a tail holds
    // where the tail's letters start (kBadTail past the tails), and which
    // cells end a word (a step of the end of a word, libdatrie's 0, from them).
    trie->ends_.assign(trie->cells_.size(), 0);
    for (std::size_t n = 0; n < trie->cells_.size(); ++n)
      trie->ends_[n] = trie->check(trie->base(std::int32_t(n))) == std::int32_t(n);
    for (Cell& cell : trie->cells_) {
      if (cell.base >= 0) continue;
      const std::size_t block = std::size_t(-std::int64_t(cell.base)) - 1;
      cell.base = block < trie->tailStarts_.size() ? -std::int32_t(trie->tailStarts_[block]) - 1 : kBadTail;
    }
    return trie;
  }

  // The state past letter c (walked from state), kNone where no word goes on with it.
  std::uint32_t walk(std::uint32_t state, std::uint32_t c) const {
    const std::int32_t letter = letterOf(c);
    if (letter < 0) return kNone;
    if (state & kInTail) {
      const std::uint32_t place = state & ~kInTail;
      if (tails_[place] != letter) return kNone;
      return letter == 0 ? state : state + 1;
    }
    const std::int32_t next = cells_[state].base + letter;
    if (cells_[std::size_t(next)].check != std::int32_t(state)) return kNone;
    const std::int32_t tail = cells_[std::size_t(next)].base;
    if (tail >= 0) return std::uint32_t(next);
    // One word lies past here: its tail.
    return tail == kBadTail ? kNone : std::uint32_t(-(tail + 1)) | kInTail;
  }
  // A word ends here.
  bool terminal(std::uint32_t state) const {
    if (state & kInTail) return tails_[state & ~kInTail] == 0;
    return ends_[state] != 0;
  }
  // Only one word lies below (libdatrie's state is in a tail).
  static bool single(std::uint32_t state) { return (state & kInTail) != 0; }

 private:
  struct Cell {
    std::int32_t base = 0, check = 0;
  };
  // libdatrie's letter for c: 0 ends a word, the map's letters from 1.
  std::int32_t letterOf(std::uint32_t c) const {
    if (c == 0) return 0;
    if (c < firstLetter_ || c > lastLetter_) return -1;
    return std::int32_t(c - firstLetter_) + 1;
  }
  // Outside the array, as libdatrie reads it: 0, no cell's.
  std::int32_t base(std::int32_t s) const {
    return s >= 0 && std::size_t(s) < cells_.size() ? cells_[std::size_t(s)].base : 0;
  }
  std::int32_t check(std::int32_t s) const {
    return s >= 0 && std::size_t(s) < cells_.size() ? cells_[std::size_t(s)].check : 0;
  }
  static constexpr std::int32_t kBadTail = INT32_MIN;
  std::uint32_t firstLetter_ = 0, lastLetter_ = 0;
  std::vector<Cell> cells_;
  std::vector<unsigned char> ends_;  // by cell: a word ends there
  std::vector<std::uint32_t> tailStarts_;
  std::vector<unsigned char> tails_;  // each tail's letters, then 0
};

// The file libthai's breaker reads: in LIBTHAI_DICTDIR where that names a
// folder holding it, Debian's otherwise.
const ThaiTrie* thaiDictionary() {
  // Read once and never freed: only read from then on, by any thread.
  static const ThaiTrie* const trie = [] {
    std::unique_ptr<ThaiTrie> read;
    if (const char* folder = std::getenv("LIBTHAI_DICTDIR")) read = ThaiTrie::read(std::string(folder) + "/thbrk.tri");
    if (!read) read = ThaiTrie::read("/usr/share/libthai/thbrk.tri");
    return read.release();
  }();
  return trie;
}

// Where a word may end (libthai's hints): before a consonant that starts a
// syllable, a leading vowel, ru or lu, by its rules for what a syllable
// holds. Over TIS-620 characters, as libthai reads them.
void breakHints(const std::vector<unsigned char>& str, std::vector<char>& hints) {
  const int len = int(str.size());
  hints.assign(str.size(), 0);
  for (int i = 0; i < len;) {
    if (th_isthcons(str[i])) {
      if (i + 1 < len && str[i + 1] == TIS_THANTHAKHAT) {
        i += 2;
      } else if (i + 2 < len && str[i + 2] == TIS_THANTHAKHAT) {
        i += 3;
      } else if (i + 2 < len && str[i] != TIS_KO_KAI && str[i + 1] == TIS_MAITAIKHU &&
                 (str[i + 2] == TIS_O_ANG || str[i + 2] == TIS_WO_WAEN)) {
        hints[i] = 1;
        i += 4;
      } else if ((i > 0 && (str[i - 1] == TIS_MAI_HAN_AKAT || str[i - 1] == TIS_SARA_UEE)) ||
                 (i > 1 && th_isthtone(str[i - 1]) && (str[i - 2] == TIS_MAI_HAN_AKAT || str[i - 2] == TIS_SARA_UEE))) {
        i++;
      } else {
        hints[i++] = 1;
      }
    } else if (str[i] == TIS_SARA_E || str[i] == TIS_SARA_AE) {
      hints[i] = 1;
      i += 2;
      if (i >= len) break;
      if (str[i] == TIS_MAITAIKHU) {
        i += 2;
      } else if (th_isupvowel(str[i])) {
        i++;
        if (i < len && th_isthtone(str[i])) i++;
        i++;
      } else if (i + 2 < len && ((str[i + 1] == TIS_SARA_AA && str[i + 2] == TIS_SARA_A) ||
                                 (str[i] != TIS_KO_KAI && str[i + 1] == TIS_MAITAIKHU && str[i + 2] != TIS_O_ANG &&
                                  str[i + 2] != TIS_WO_WAEN))) {
        i += 3;
      }
    } else if (th_isldvowel(str[i])) {
      hints[i] = 1;
      i += 2;
    } else if (str[i] == TIS_RU || str[i] == TIS_LU) {
      hints[i++] = 1;
    } else {
      i++;
    }
  }
}

// libthai's maximal matching, step for step: paths through the run kept in
// a list in its order (ties go by that order), each with its place in the
// dictionary, its breaks (shared with the paths it forked from), and its
// penalty (letters in no word). Nodes are kept for the next run rather
// than allocated per path, and each look-ahead from a place for the rest
// of the run (libthai keeps only the last).
class MaximalMatching {
 public:
  explicit MaximalMatching(const ThaiTrie& trie) : trie_(trie) {}
  MaximalMatching(const MaximalMatching&) = delete;
  MaximalMatching& operator=(const MaximalMatching&) = delete;

  // The best path's breaks, the run's end left out.
  void run(std::span<const std::uint32_t> codes, std::vector<std::uint32_t>& breaks) {
    len_ = int(codes.size());
    ws_.assign(codes.begin(), codes.end());
    ws_.push_back(0);
    tis_.resize(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) tis_[i] = static_cast<unsigned char>(codes[i] - 0xE00 + 0xA0);
    breakHints(tis_, hints_);
    tried_.assign(codes.size() + 1, Tried{});
    recovered_.assign(codes.size() + 1, kNotAsked);
    firstStep_.assign(codes.size() + 1, -1);
    steps_.clear();
    links_.clear();
    freeList_ = kNone;
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
      nodes_[n].next = freeList_;
      freeList_ = int(n);
    }

    int best = kNone, bestCount = 0, bestPos = 0, bestPenalty = 0;
    int pool = rootPool();
    while (true) {
      int node = nodeToWalk(pool);
      if (node == kNone) break;
      bool keep = true, recovered = false, terminal = false, single = false;
      int strPos;
      const Step step = nextStep(nodes_[std::size_t(node)].shot);
      if (step.kind == Step::kFails) {
        const int at = recover(nodes_[std::size_t(node)].shot.strPos + 1);
        // Taken after: the look-ahead may have added nodes.
        Shot& shot = nodes_[std::size_t(node)].shot;
        if (at != -1) {
          shot.penalty += at;
          if (shot.count > 0) shot.penalty -= lastBreak(shot);
          strPos = at;
          recovered = true;
        } else {
          shot.penalty += len_;
          if (shot.count > 0) shot.penalty -= lastBreak(shot);
          strPos = len_;
          addBreak(shot, len_);
          keep = false;
        }
      } else if (step.kind == Step::kEndsInWord) {
        Shot& shot = nodes_[std::size_t(node)].shot;
        shot.penalty += len_;
        if (shot.count > 0) shot.penalty -= lastBreak(shot);
        addBreak(shot, len_);
        strPos = len_;
        keep = false;
      } else {
        strPos = step.at;
        terminal = true;
        single = step.kind == Step::kLastWord;
      }
      nodes_[std::size_t(node)].shot.strPos = strPos;

      if (keep && (terminal || recovered)) {
        if (strPos < len_ && terminal && !single) {
          // The word may go on: a new path breaks here, this one walks on.
          const int fork = newNode(nodes_[std::size_t(node)].shot);
          nodes_[fork].next = pool;
          pool = fork;
          node = fork;
        }
        Shot& shot = nodes_[std::size_t(node)].shot;
        shot.wordFrom = shot.strPos;
        shot.stepsTaken = 0;
        addBreak(shot, shot.strPos);
      }

      const Shot& shot = nodes_[std::size_t(node)].shot;
      if (!keep || shot.strPos == len_) {
        // A path done: the furthest, then the least penalty, then the
        // fewest breaks (a tie to the later) is the best.
        if (shot.strPos > bestPos ||
            (shot.strPos == bestPos &&
             (shot.penalty < bestPenalty || (shot.penalty == bestPenalty && shot.count <= bestCount)))) {
          best = shot.breaks;
          bestCount = shot.count;
          bestPos = shot.strPos;
          bestPenalty = shot.penalty;
        }
        pool = remove(pool, node);
      } else {
        // Paths that broke where this one last did: the better stays.
        int tail = pool;
        for (int match; (match = matching(tail, node)) != kNone;) {
          int next = nodes_[match].next;
          int gone;
          const Shot& m = nodes_[match].shot;
          const Shot& n = nodes_[std::size_t(node)].shot;
          if (m.penalty < n.penalty || (m.penalty == n.penalty && m.count < n.count)) {
            gone = node;
            if (next == node) next = nodes_[std::size_t(node)].next;
            node = match;
          } else {
            gone = match;
          }
          pool = remove(pool, gone);
          tail = next;
        }
      }
    }
    freeAll(pool);

    const std::size_t from = breaks.size();
    for (int link = best; link != kNone; link = links_[std::size_t(link)].previous)
      if (links_[std::size_t(link)].at != len_) breaks.push_back(std::uint32_t(links_[std::size_t(link)].at));
    std::reverse(breaks.begin() + std::ptrdiff_t(from), breaks.end());
  }

 private:
  static constexpr int kNone = -1;
  static constexpr int kNotAsked = INT_MIN;
  struct Shot {
    // Where the path's word started, and how many of the steps from there
    // (walkFrom) it has taken: its place in the dictionary.
    int wordFrom = 0;
    int stepsTaken = 0;
    int strPos = 0;
    int breaks = kNone;  // the last break's link
    int last = 0;        // where it is (0 with none)
    int count = 0;
    int penalty = 0;
  };
  struct Node {
    int next = kNone;
    Shot shot;
  };
  struct Link {
    int at;
    int previous;
  };
  struct Tried {
    int words = -1;  // -1: not tried yet
    int lastBreak = 0;
  };

  // What a path's walk through the dictionary meets next: a word's end
  // where a word may end (at), the last word that way (no longer word
  // goes on from it), letters no word goes on with, or the run's end
  // inside a word. A function of where the word started alone, so each
  // start's steps are walked once for every path and look-ahead there.
  struct Step {
    enum Kind : int { kWordEnds, kLastWord, kFails, kEndsInWord };
    int at;
    Kind kind;
  };
  Step nextStep(Shot& shot) {
    const int first = firstStep_[std::size_t(shot.wordFrom)];
    return steps_[std::size_t((first >= 0 ? first : walkFrom(shot.wordFrom)) + shot.stepsTaken++)];
  }
  Step firstStepFrom(int from) {
    const int first = firstStep_[std::size_t(from)];
    return steps_[std::size_t(first >= 0 ? first : walkFrom(from))];
  }
  // The steps from where a word starts, walked: the first's index.
  [[gnu::noinline]] int walkFrom(int from) {
    const int first = int(steps_.size());
    firstStep_[std::size_t(from)] = first;
    std::uint32_t state = ThaiTrie::kRoot;
    for (int pos = from;;) {
      state = trie_.walk(state, ws_[std::size_t(pos++)]);
      if (state == ThaiTrie::kNone) {
        steps_.push_back({pos, Step::kFails});
        break;
      }
      const bool terminal = trie_.terminal(state);
      if (pos >= len_) {
        steps_.push_back(
            {pos, terminal ? (ThaiTrie::single(state) ? Step::kLastWord : Step::kWordEnds) : Step::kEndsInWord});
        break;
      }
      if (terminal && hints_[std::size_t(pos)]) {
        // Past the last word below, no letter goes on: no path walks on.
        const bool last = ThaiTrie::single(state);
        steps_.push_back({pos, last ? Step::kLastWord : Step::kWordEnds});
        if (last) break;
      }
    }
    return first;
  }

  static int lastBreak(const Shot& shot) { return shot.last; }
  void addBreak(Shot& shot, int at) {
    links_.push_back({at, shot.breaks});
    shot.breaks = int(links_.size()) - 1;
    shot.last = at;
    ++shot.count;
  }
  int newNode(Shot from) {  // a copy: from may be a node's, and nodes_ may grow
    int node;
    if (freeList_ != kNone) {
      node = freeList_;
      freeList_ = nodes_[std::size_t(node)].next;
    } else {
      node = int(nodes_.size());
      nodes_.push_back(Node{});
    }
    nodes_[std::size_t(node)].shot = from;
    nodes_[std::size_t(node)].next = kNone;
    return node;
  }
  int rootPool(int from = 0) {
    Shot root;
    root.strPos = root.wordFrom = from;
    return newNode(root);
  }
  int remove(int pool, int node) {
    if (pool == node) {
      pool = nodes_[std::size_t(pool)].next;
    } else {
      int p = pool;
      while (p != kNone && nodes_[std::size_t(p)].next != node) p = nodes_[std::size_t(p)].next;
      if (p != kNone) nodes_[std::size_t(p)].next = nodes_[std::size_t(node)].next;
    }
    nodes_[std::size_t(node)].next = freeList_;
    freeList_ = node;
    return pool;
  }
  void freeAll(int pool) {
    while (pool != kNone) {
      const int next = nodes_[std::size_t(pool)].next;
      nodes_[std::size_t(pool)].next = freeList_;
      freeList_ = pool;
      pool = next;
    }
  }
  // The path least far along: the first with no break, or the first whose
  // last break is the least.
  int nodeToWalk(int pool) const {
    int chosen = kNone, least = INT_MAX;
    for (; pool != kNone; pool = nodes_[std::size_t(pool)].next) {
      const Shot& shot = nodes_[std::size_t(pool)].shot;
      if (shot.count == 0) return pool;
      if (const int at = lastBreak(shot); at < least) {
        least = at;
        chosen = pool;
      }
    }
    return chosen;
  }
  // From pool on, the first other path whose last break is node's.
  int matching(int pool, int node) const {
    // With no break yet, last is 0 and count 0; a break is never at 0.
    const int last = nodes_[std::size_t(node)].shot.last;
    for (; pool != kNone; pool = nodes_[std::size_t(pool)].next)
      if (pool != node && nodes_[std::size_t(pool)].shot.last == last) return pool;
    return kNone;
  }

  // Where a path that met letters no word goes on with resumes: the first
  // place from pos on where a word may start and three words follow.
  int recover(int pos) {
    while (pos < len_ && !hints_[std::size_t(pos)]) ++pos;
    int& known = recovered_[std::size_t(pos)];
    if (known != kNotAsked) return known;
    known = -1;
    for (int p = pos; p < len_; ++p) {
      if (!hints_[std::size_t(p)]) continue;
      const Tried tried = wordsFrom(p);
      // libthai reads the end of the run at the last break's offset from
      // p, taken from the run's start: kept as it is.
      if (tried.words == kRecoveredWords || (tried.words > 0 && ws_[std::size_t(tried.lastBreak)] == 0)) {
        known = p;
        break;
      }
    }
    return known;
  }

  static constexpr int kRecoveredWords = 3;
  // How many words (up to three) the dictionary finds one after another
  // from p, and where the last of them ends (from p).
  Tried wordsFrom(int p) {
    Tried& tried = tried_[std::size_t(p)];
    if (tried.words >= 0) return tried;
    // The search below first follows the shortest word from p, then the
    // shortest after it, and so on; where that finds three words it is the
    // answer, found here without the paths' bookkeeping. So is no word
    // from p, or one that ends the run: no other path was started.
    for (int pos = p, words = 1;; ++words) {
      const Step step = firstStepFrom(pos);
      if (step.kind == Step::kFails || step.kind == Step::kEndsInWord) {
        if (words > 1) break;
        tried = {0, 0};
        return tried;
      }
      pos = step.at;
      if (words == kRecoveredWords || (pos == len_ && words == 1)) {
        tried = {words, pos - p};
        return tried;
      }
      if (pos == len_) break;
    }
    tried.words = 0;
    const std::size_t linksBefore = links_.size();
    int pool = rootPool(p);
    while (true) {
      int node = nodeToWalk(pool);
      if (node == kNone) break;
      bool done = false;
      for (;;) {
        const Step step = nextStep(nodes_[std::size_t(node)].shot);
        if (step.kind == Step::kFails || step.kind == Step::kEndsInWord) {
          pool = remove(pool, node);
          break;
        }
        nodes_[std::size_t(node)].shot.strPos = step.at;
        if (step.at < len_ && step.kind != Step::kLastWord) {
          const int fork = newNode(nodes_[std::size_t(node)].shot);
          nodes_[std::size_t(fork)].next = pool;
          pool = fork;
          node = fork;
        }
        Shot& shot = nodes_[std::size_t(node)].shot;
        shot.wordFrom = shot.strPos;
        shot.stepsTaken = 0;
        addBreak(shot, shot.strPos);
        if (shot.strPos == len_ || shot.count == kRecoveredWords) {
          if (shot.count > tried.words) {
            tried.words = shot.count;
            tried.lastBreak = lastBreak(shot) - p;
          }
          pool = remove(pool, node);
          done = tried.words == kRecoveredWords;
          break;
        }
        int tail = pool;
        for (int match; (match = matching(tail, node)) != kNone;) {
          const int next = nodes_[std::size_t(match)].next;
          pool = remove(pool, match);
          tail = next;
        }
      }
      if (done) break;
    }
    freeAll(pool);
    links_.resize(linksBefore);
    return tried;
  }

  const ThaiTrie& trie_;
  int len_ = 0;
  std::vector<std::uint32_t> ws_;
  std::vector<unsigned char> tis_;
  std::vector<char> hints_;
  std::vector<Tried> tried_;
  std::vector<int> recovered_;
  std::vector<int> firstStep_;  // by where a word starts: its first in steps_, -1 not walked yet
  std::vector<Step> steps_;
  std::vector<Link> links_;
  std::vector<Node> nodes_;
  int freeList_ = kNone;
};

}  // namespace

void loadThaiDictionary() { thaiDictionary(); }

bool thaiDictionaryBreaks(std::span<const std::uint32_t> codes, std::vector<std::uint32_t>& breaks) {
  const ThaiTrie* trie = thaiDictionary();
  if (!trie) return false;
  if (codes.empty()) return true;
  thread_local MaximalMatching matching(*trie);
  matching.run(codes, breaks);
  return true;
}

}  // namespace platform::textmeasure

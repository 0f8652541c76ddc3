// Elements of a page as the engine's own, made through the document
// container, that remember what styling asks of them again and again: the
// engine looks every computed value up by name in a map of strings, and an
// inherited one on every ancestor in turn (each word of a paragraph asks its
// font, colour and spacing all the way up), it parses a matched rule's
// declarations from text again for each element the rule matches, and it
// computes each element's values (lengths, keywords, colours, its font)
// from that text again, however many elements were styled alike. Nothing
// else about an element changes; pages look exactly as the engine's plain
// elements draw them.
// One thread at a time, as pages are (a page styled on a worker shares
// nothing it writes with that thread's other pages).
#pragma once
#include <litehtml.h>

#include <cstdint>
#include <utility>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

// What a page's elements remember while its styles stay as they are. Any
// change to any element's declarations makes all of it stale at once (a
// new generation), which is rare after a page is styled; forget() lets the
// memory go once a page is built and laid out (what elements declared alike
// hold stays with the thread's other pages).
class StyleLookups {
 public:
  // What the engine computes for an element when it styles it (defined
  // with the elements).
  struct Computed;

  StyleLookups();
  ~StyleLookups();

  static constexpr int kMaxInherited = 48;
  static constexpr int kMaxOwn = 128;
  static constexpr std::size_t kMaxShared = 1024;
  // Sentinel for "not looked up yet" (a lookup may well find nothing).
  static const char* const kUnknown;

  void changed() {
    ++generation_;
    newStyling();
  }
  // An element's own declarations changed while the page is styled: what
  // it inherits and answers is stale, what other elements computed is not.
  void changedOwn() { ++generation_; }
  void forget();
  std::uint32_t generation() const { return generation_; }
  // The row of kMaxInherited inherited answers an element owns in this
  // generation.
  const char** row(std::int32_t& index, std::uint32_t& generation);

  // Elements declared alike: 0 is nothing declared; extend gives what an
  // element holding declarations then holds after the parsed block, -1
  // when it is not shared (as it stays once -1). The thread's pages share
  // these, and what they answered: a block is the same text whichever page
  // declares it, and pages of one site, or one page shown again, declare
  // the same.
  std::int32_t extend(std::int32_t declarations, std::uint64_t block);
  // The own value of the property in slot for elements declared so; own is
  // the asking element's declarations (all alike). The value lives as long
  // as this.
  const char* sharedValue(std::int32_t declarations, int slot, const char* name, const litehtml::style& own);
  // What elements declared so hold: the first's, kept as it was.
  void declared(std::int32_t declarations, const litehtml::style& style);
  const litehtml::style* declaredAlike(std::int32_t declarations) const;

  // Elements styled alike in one styling of the page: of one kind, declared
  // alike, and children of elements styled alike (so they inherit the same)
  // compute the same values. A styling ends at any change to what is
  // declared and when the page is styled again from its root.
  void newStyling();
  std::uint32_t styling() const { return styling_; }
  // The class of elements styled so; parentClass < 0 is a class of its own.
  std::int32_t styleClass(const void* kind, std::int32_t declarations, std::int32_t parentClass);
  // What the first element of the class computed; nullptr until then, or
  // when its values cannot be taken (styling it does more than compute).
  const Computed* computed(std::int32_t styleClass) const;
  Computed* computing(std::int32_t styleClass);

 private:
  // The thread's table of elements declared alike (defined with the
  // elements), held by each page that uses it; a full table is left to its
  // pages and a new one started for the next.
  struct Declared;
  std::uint32_t generation_ = 1;
  std::vector<const char*> cells_;
  std::shared_ptr<Declared> declared_;
  struct ClassKey {
    const void* kind;
    std::int32_t declarations;
    std::int32_t parentClass;
    bool operator==(const ClassKey&) const = default;
  };
  struct ClassKeyHash {
    std::size_t operator()(const ClassKey& key) const;
  };
  std::uint32_t styling_ = 1;
  std::vector<std::unique_ptr<Computed>> classes_;
  std::unordered_map<ClassKey, std::int32_t, ClassKeyHash> classOf_;
};

// The slot of an inherited property's name among StyleLookups::kMaxInherited,
// or -1 past that many names (looked up as the engine does, unremembered).
int inheritedNameSlot(const char* name);
// The same among StyleLookups::kMaxOwn for any property.
int ownNameSlot(const char* name);

// The element the engine would make for tag (or, for the kinds of our own,
// what the container asks for), remembering through lookups; nullptr where
// the engine's own kind is kept.
std::shared_ptr<litehtml::element> makeStyledElement(const char* tag, const litehtml::string_map& attributes,
                                                     const std::shared_ptr<litehtml::document>& doc,
                                                     StyleLookups* lookups);

// The kinds of our own without the remembering, for comparing pages drawn
// both ways.
std::shared_ptr<litehtml::element> makePlainElement(const char* tag, const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc);

}  // namespace platform

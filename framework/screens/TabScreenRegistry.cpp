#include "framework/screens/TabScreenRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "framework/screens/AMMasterViewController.h"
#include "platform/services/system/Device.h"

namespace zv {
namespace {

// Every list screen: the root's row colours, and room for the ad banner
// below the table where the screen shows ads.
void listScreenRow(AMMasterViewController& screen, const TabScreenRegistry::Tab& tab) {
  const RootControllerValues& root = tab.root;
  screen.useAlternatingBackgroundColours = true;
  screen.takeRowColours(root);
  if (root.showAds && !TabScreenRegistry::isAdFree(screen))
    screen.masterTableFrame =
        platform::Device::isPad() ? platform::Rect(0, 0, 768, 845) : platform::Rect(0, 0, 320, 317);
}

// A class and every class it derives from, read from its type information.
// A failed dynamic_cast searches the screen's whole class tree, and a fresh
// process's first tab list tried every registered class on each of its
// classes that way: most of building the tab bar. A class not among these
// can never be the target of a successful cast, so it is not tried.
struct ClassOf {
  const std::type_info* type;
  std::size_t hash;
};
void addClassAndBases(const std::type_info& type, std::vector<ClassOf>& classes) {
  const std::size_t hash = type.hash_code();
  for (const ClassOf& known : classes)
    if (known.hash == hash && *known.type == type) return;
  classes.push_back({&type, hash});
  // A type's information is exactly one of the ABI's kinds: compared, not cast.
  if (typeid(type) == typeid(abi::__si_class_type_info)) {
    addClassAndBases(*static_cast<const abi::__si_class_type_info&>(type).__base_type, classes);
  } else if (typeid(type) == typeid(abi::__vmi_class_type_info)) {
    const auto& several = static_cast<const abi::__vmi_class_type_info&>(type);
    for (unsigned i = 0; i < several.__base_count; ++i) addClassAndBases(*several.__base_info[i].__base_type, classes);
  }
}

bool among(const std::vector<ClassOf>& classes, const std::type_info& type, std::size_t hash) {
  return std::any_of(classes.begin(), classes.end(), [&](const ClassOf& c) { return c.hash == hash && *c.type == type; });
}

}  // namespace

std::vector<TabScreenRegistry::Entry>& TabScreenRegistry::entries() {
  static std::vector<Entry> all = [] {
    Entry list;
    list.name = "AMMasterViewController";
    list.apply = typedRow<AMMasterViewController>(listScreenRow);
    list.appliesTo = &isInstance<AMMasterViewController>;
    list.type = &typeid(AMMasterViewController);
    list.typeHash = typeid(AMMasterViewController).hash_code();
    return std::vector<Entry>{std::move(list)};
  }();
  return all;
}

void TabScreenRegistry::addEntry(Entry entry) {
  auto& all = entries();
  auto old = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.screenClass && e.name == entry.name; });
  // Every launch registers its own classes again, unchanged. An entry that
  // tests screens as the one it replaces matches the same classes, so the
  // table by class is renumbered for its move to the end, not rebuilt for
  // every class the next tab list meets.
  if (old != all.end() && old->appliesTo == entry.appliesTo && old->hasTabIdOf == entry.hasTabIdOf &&
      static_cast<bool>(old->apply) == static_cast<bool>(entry.apply) &&
      static_cast<bool>(old->tabId) == static_cast<bool>(entry.tabId)) {
    const std::size_t from = static_cast<std::size_t>(old - all.begin());
    all.erase(old);
    all.push_back(std::move(entry));
    const std::size_t to = all.size() - 1;
    auto renumber = [from, to](std::vector<std::size_t>& indices) {
      auto moved = std::find(indices.begin(), indices.end(), from);
      const bool matched = moved != indices.end();
      if (matched) indices.erase(moved);
      for (std::size_t& i : indices)
        if (i > from) --i;
      if (matched) indices.push_back(to);
    };
    for (auto& [type, known] : entriesByScreenClass()) {
      renumber(known.rows);
      renumber(known.tabIds);
    }
    return;
  }
  std::erase_if(all, [&](const Entry& e) { return e.screenClass && e.name == entry.name; });
  all.push_back(std::move(entry));
  forgetRowsByClass();
}

std::unordered_map<const std::type_info*, TabScreenRegistry::ClassEntries>& TabScreenRegistry::entriesByScreenClass() {
  static std::unordered_map<const std::type_info*, ClassEntries> known;
  return known;
}

void TabScreenRegistry::forgetRowsByClass() { entriesByScreenClass().clear(); }

const TabScreenRegistry::ClassEntries& TabScreenRegistry::entriesFor(const platform::ViewController& screen) {
  auto [known, added] = entriesByScreenClass().try_emplace(&typeid(screen));
  if (added) {
    std::vector<ClassOf> classes;
    addClassAndBases(typeid(screen), classes);
    auto derivesFrom = [&classes](const Entry& entry) {
      return !entry.type || among(classes, *entry.type, entry.typeHash);
    };
    const auto& all = entries();
    for (std::size_t i = 0; i < all.size(); ++i) {
      const Entry& entry = all[i];
      const bool row = entry.apply && entry.appliesTo;
      const bool tabId = entry.tabId && entry.hasTabIdOf;
      if ((!row && !tabId) || !derivesFrom(entry)) continue;
      const bool rowMatches = row && entry.appliesTo(screen);
      if (rowMatches) known->second.rows.push_back(i);
      // A class's row and its tab id test for the same class: one test answers both.
      if (tabId && (row && entry.hasTabIdOf == entry.appliesTo ? rowMatches : entry.hasTabIdOf(screen)))
        known->second.tabIds.push_back(i);
    }
  }
  return known->second;
}

bool TabScreenRegistry::contains(const std::string& name) {
  const auto& all = entries();
  return std::any_of(all.begin(), all.end(), [&](const Entry& e) { return e.screenClass && e.name == name; });
}

std::vector<std::string> TabScreenRegistry::names() {
  std::vector<std::string> out;
  for (const auto& entry : entries())
    if (entry.screenClass) out.push_back(entry.name);
  return out;
}

std::shared_ptr<platform::ViewController> TabScreenRegistry::create(const std::string& name) {
  std::function<std::shared_ptr<platform::ViewController>()> make;
  for (const auto& entry : entries())
    if (entry.screenClass && entry.name == name) make = entry.create;
  // Called outside the walk: a maker may register (and so move) entries.
  return make ? make() : nullptr;
}

bool TabScreenRegistry::isKindOf(const std::string& name, const std::string& ancestor) {
  if (!contains(name)) return false;
  auto parentOf = [](const std::string& n) -> std::string {
    for (const auto& entry : entries())
      if (entry.screenClass && entry.name == n) return entry.parent;
    return "";
  };
  std::set<std::string> seen;  // a registration loop must not hang the question
  for (std::string n = name; !n.empty() && seen.insert(n).second; n = parentOf(n))
    if (n == ancestor) return true;
  return false;
}

bool TabScreenRegistry::derivesFrom(const std::string& name, const std::type_info& base) {
  for (const auto& entry : entries()) {
    if (!entry.screenClass || entry.name != name || !entry.type) continue;
    std::vector<ClassOf> classes;
    addClassAndBases(*entry.type, classes);
    return among(classes, base, base.hash_code());
  }
  return false;
}

std::vector<std::string>& TabScreenRegistry::adFree() {
  static std::vector<std::string> names;
  return names;
}

void TabScreenRegistry::markAdFree(const std::string& name) {
  if (std::find(adFree().begin(), adFree().end(), name) == adFree().end()) adFree().push_back(name);
}

bool TabScreenRegistry::isAdFree(const platform::Responder& screen) {
  return std::any_of(adFree().begin(), adFree().end(), [&](const std::string& name) { return screen.isKindOf(name); });
}

void TabScreenRegistry::applyRows(platform::ViewController& screen, const Tab& tab) {
  // Copied: the table is emptied when a registration changes.
  const std::vector<std::size_t> rows = entriesFor(screen).rows;
  for (std::size_t i : rows) entries()[i].apply(screen, tab);
}

std::optional<long long> TabScreenRegistry::tabIdOf(const platform::ViewController& screen) {
  const auto& known = entriesFor(screen);
  if (known.tabIds.empty()) return std::nullopt;
  return entries()[known.tabIds.front()].tabId(screen);
}

void TabScreenRegistry::remove(const std::string& name) {
  auto& all = entries();
  std::erase_if(all, [&](const Entry& e) { return e.screenClass && e.name == name; });
  forgetRowsByClass();
}

}  // namespace zv

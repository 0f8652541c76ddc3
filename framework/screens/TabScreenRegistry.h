// The one registry of screen classes: every class a tab descriptor may name,
// each with its row, what the screen factory sets on a new screen of that
// class (or of a subclass) from the descriptor and the root controller.
// Each screen class registers itself once, from its own file, through a
// registration function its folder's start-up calls; a name nobody
// registered is never instantiated. The platform's ClassRegistry takes no
// screens (views and cells only), so a screen cannot be registered where
// the factory never looks. Process-wide, main thread only.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/shell/AppShell.h"
#include "platform/foundation/ClassCheck.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

namespace zv {

// User defaults: the position of the mailing-list screen in the tab list
// being built, written by that screen's row.
inline const char* const kMailingListTabID = "MailingListTabID";

class TabScreenRegistry {
 public:
  TabScreenRegistry() = delete;

  // What a row reads.
  struct Tab {
    const platform::Value& descriptor;
    // The number of screens already built for the same list: this screen's position.
    int count;
    RootControllerValues& root;

    // Descriptor values read as integers.
    long long tab_id() const { return platform::intValue(descriptor, "tab_id"); }
    long long item_id() const { return platform::intValue(descriptor, "item_id"); }
    long long cat_id() const { return platform::intValue(descriptor, "cat_id"); }
    long long section_id() const { return platform::intValue(descriptor, "section_id"); }
  };

  template <class T>
  using Row = std::function<void(T& screen, const Tab& tab)>;

  // Registers class T under the name and parent its ZV_CLASS_NAME gives,
  // so each name is said once; the rest as below.
  template <class T>
  static void add(Row<T> row = {}, std::function<std::shared_ptr<T>()> make = {}) {
    add<T>(T::kClassName, T::kParentClassName, std::move(row), std::move(make));
  }

  // Registers class T under name, with parent (the class it derives from)
  // for is-kind-of by name. T is made by make, else by its default
  // constructor; its integer member tab_id, which every tab screen has, is
  // what tabIdOf reads. A class without a row gets only what every tab screen gets.
  // Registering a name again replaces it.
  template <class T>
  static void add(const std::string& name, const std::string& parent, Row<T> row = {},
                  std::function<std::shared_ptr<T>()> make = {}) {
    static_assert(std::is_base_of_v<platform::ViewController, T>, "a tab screen is a view controller");
    Entry entry;
    entry.name = name;
    entry.parent = parent;
    entry.screenClass = true;
    if (make)
      entry.create = [make = std::move(make)]() -> std::shared_ptr<platform::ViewController> { return make(); };
    else if constexpr (std::is_default_constructible_v<T>)
      entry.create = []() -> std::shared_ptr<platform::ViewController> { return std::make_shared<T>(); };
    entry.apply = typedRow(std::move(row));
    if (entry.apply) entry.appliesTo = &isInstance<T>;
    entry.type = &typeid(T);
    entry.typeHash = typeid(T).hash_code();
    if constexpr (requires(const T& t) { t.tab_id; }) {
      entry.hasTabIdOf = &isInstance<T>;
      entry.tabId = [](const platform::ViewController& screen) -> std::optional<long long> {
        if (auto* typed = dynamic_cast<const T*>(&screen)) return static_cast<long long>(typed->tab_id);
        return std::nullopt;
      };
    }
    addEntry(std::move(entry));
  }

  static bool contains(const std::string& name);
  // Every registered screen class, in registration order.
  static std::vector<std::string> names();
  // True when name is ancestor or derives from it through registered parents.
  static bool isKindOf(const std::string& name, const std::string& ancestor);
  // True when the class registered under name is T or derives from it in
  // C++, whatever the parents it was registered with; no screen is made.
  template <class T>
  static bool makesKindOf(const std::string& name) {
    return derivesFrom(name, typeid(T));
  }
  // A screen of this class (or of a subclass) never shows the ad banner.
  // The class's own registration says so.
  static void markAdFree(const std::string& name);
  static bool isAdFree(const platform::Responder& screen);
  // A new screen of a registered tab screen class; nullptr for any other name.
  static std::shared_ptr<platform::ViewController> create(const std::string& name);
  // Applies, in the order they were added, every row whose class the screen
  // is an instance of. The list base's row is built in and runs first; a
  // base class registered before its subclasses has its row run first too.
  static void applyRows(platform::ViewController& screen, const Tab& tab);
  // The tab_id of a screen of a registered class.
  static std::optional<long long> tabIdOf(const platform::ViewController& screen);
  // Removes a registered class and its row (not the built-in rows).
  static void remove(const std::string& name);

 private:
  // makesKindOf's question, by the base's type information.
  static bool derivesFrom(const std::string& name, const std::type_info& base);

  struct Entry {
    std::string name;
    std::string parent;
    bool screenClass = false;
    std::function<std::shared_ptr<platform::ViewController>()> create;
    std::function<void(platform::ViewController&, const Tab&)> apply;
    // Whether a screen is an instance of the row's class (set with apply).
    bool (*appliesTo)(const platform::ViewController&) = nullptr;
    std::function<std::optional<long long>(const platform::ViewController&)> tabId;
    // Whether tabId reads a screen (set with tabId).
    bool (*hasTabIdOf)(const platform::ViewController&) = nullptr;
    // The class both test for: a screen whose class does not derive from it
    // is not tested at all.
    const std::type_info* type = nullptr;
    std::size_t typeHash = 0;
  };
  // What each class of screen met so far takes from the registry: the rows
  // that apply to it and the entries whose tabId can read it (the first
  // does), by index into entries(), in order. A tab list builds many screens of few classes, each arriving
  // tab icon asks for the tab ids of them all, and trying every entry's
  // class on a screen (a dynamic_cast each, a failed one walking the whole
  // class tree) was most of both.
  struct ClassEntries {
    std::vector<std::size_t> rows;
    std::vector<std::size_t> tabIds;
  };

  template <class T>
  static std::function<void(platform::ViewController&, const Tab&)> typedRow(Row<T> row) {
    if (!row) return nullptr;
    return [row = std::move(row)](platform::ViewController& screen, const Tab& tab) {
      if (auto* typed = dynamic_cast<T*>(&screen)) row(*typed, tab);
    };
  }
  // A plain cast: entriesFor keeps the answers by class of screen, so
  // keeping each pair's answer as well (platform::isInstanceOf) only cost a
  // fresh process a map node, a lock and a hash for every registered class
  // tried on every class of its first tab list, ahead of its first screen.
  template <class T>
  static bool isInstance(const platform::ViewController& screen) {
    return dynamic_cast<const T*>(&screen) != nullptr;
  }
  // Emptied whenever a registration changes what an entry matches.
  static const ClassEntries& entriesFor(const platform::ViewController& screen);
  // Keyed as platform::isInstanceOf keys its answers.
  static std::unordered_map<const std::type_info*, ClassEntries>& entriesByScreenClass();
  static void forgetRowsByClass();
  static void addEntry(Entry entry);
  static std::vector<Entry>& entries();
  static std::vector<std::string>& adFree();
};

}  // namespace zv

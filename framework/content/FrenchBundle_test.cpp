// Every text a screen looks up has its French in the stand-in's French
// bundle, so a text added in English is caught here rather than by a buyer
// reading English in a French app. The texts are read from the sources at
// test time: the arguments of each lookup (localizedString, and the payment
// services' PayPal::text) that are written in place, in a choice between
// two, or named by a constant (kName, Class::kName, an array of texts).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/store/Bundle.h"
#include "platform/services/store/SourceTree.h"
#include "server/ContentServer.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

struct Source {
  fs::path path;
  std::string code;  // comments blanked out, strings kept
};

// Comments become blanks, so a commented-out lookup or an example in a
// comment asks for nothing.
std::string withoutComments(const std::string& text) {
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    char c = out[i];
    if (c == '"' || c == '\'') {
      for (++i; i < out.size() && out[i] != c; ++i)
        if (out[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      std::size_t end = out.find("*/", i + 2);
      end = end == std::string::npos ? out.size() : end + 2;
      for (; i < end; ++i)
        if (out[i] != '\n') out[i] = ' ';
      --i;
    }
  }
  return out;
}

std::vector<Source> sources(const fs::path& root) {
  std::vector<Source> found;
  for (const char* folder : {"features", "framework", "app", "platform/services/payment"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& p = entry.path();
      if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
      const std::string name = p.filename().string();
      if (name.find("_test") != std::string::npos || p.string().find("/testing/") != std::string::npos) continue;
      std::ifstream in(p);
      std::stringstream text;
      text << in.rdbuf();
      found.push_back({p, withoutComments(text.str())});
    }
  }
  return found;
}

// Where the bracket at open (a parenthesis or a brace) meets its partner,
// texts skipped; npos when it never does.
std::size_t partnerOf(const std::string& code, std::size_t open) {
  const char opening = code[open], closing = opening == '(' ? ')' : '}';
  int depth = 0;
  for (std::size_t i = open; i < code.size(); ++i) {
    char c = code[i];
    if (c == '"' || c == '\'') {
      for (++i; i < code.size() && code[i] != c; ++i)
        if (code[i] == '\\') ++i;
    } else if (c == opening) {
      ++depth;
    } else if (c == closing && --depth == 0) {
      return i;
    }
  }
  return std::string::npos;
}

// The piece of code between the parenthesis at open and its partner.
std::string argumentsAt(const std::string& code, std::size_t open) {
  const std::size_t close = partnerOf(code, open);
  return close == std::string::npos ? std::string() : code.substr(open + 1, close - open - 1);
}

// The block from the brace at open to its partner, both included.
std::string blockAt(const std::string& code, std::size_t open) {
  const std::size_t close = partnerOf(code, open);
  return close == std::string::npos ? std::string() : code.substr(open, close - open + 1);
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::size_t skipSpace(const std::string& code, std::size_t at) {
  while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at]))) ++at;
  return at;
}

// at, past the word if the code holds it there.
std::size_t skipWord(const std::string& code, std::size_t at, const std::string& word) {
  if (code.compare(at, word.size(), word) != 0) return at;
  if (at + word.size() < code.size() && isWordChar(code[at + word.size()])) return at;
  return skipSpace(code, at + word.size());
}

std::string trimmed(const std::string& text) {
  const std::size_t start = skipSpace(text, 0);
  std::size_t end = text.size();
  while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(start, end - start);
}

// Where name stands as a whole word (or ends one, as in Class::name).
std::vector<std::size_t> wordsOf(const std::string& code, const std::string& name) {
  std::vector<std::size_t> found;
  for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1))
    if (at == 0 || !isWordChar(code[at - 1])) found.push_back(at);
  return found;
}

struct Pieces {
  std::vector<std::string> texts;  // literals, neighbours joined as the compiler joins them
  std::vector<std::string> names;  // identifiers, with their qualification
};

// What an expression hands over itself: literals and names outside the
// calls it makes (stringValue(tab, "TabLabel") hands over no "TabLabel").
Pieces piecesOf(const std::string& expression) {
  Pieces pieces;
  int depth = 0;
  bool joining = false;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    char c = expression[i];
    if (c == '"') {
      std::string text;
      for (++i; i < expression.size() && expression[i] != '"'; ++i) {
        if (expression[i] == '\\' && i + 1 < expression.size()) {
          char e = expression[++i];
          text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          text += expression[i];
        }
      }
      if (depth == 0) {
        if (joining) pieces.texts.back() += text;
        else pieces.texts.push_back(text);
        joining = true;
      }
      continue;
    }
    if (c == '\'') {
      for (++i; i < expression.size() && expression[i] != '\''; ++i)
        if (expression[i] == '\\') ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if ((std::isalpha(static_cast<unsigned char>(c)) || c == '_') &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(expression[i - 1])) || expression[i - 1] == '_'))) {
      std::size_t end = i;
      while (end < expression.size() &&
             (std::isalnum(static_cast<unsigned char>(expression[end])) || expression[end] == '_' ||
              (expression[end] == ':' && end + 1 < expression.size() && expression[end + 1] == ':'))) {
        end += expression[end] == ':' ? 2 : 1;
      }
      const bool member = i > 0 && (expression[i - 1] == '.' || expression[i - 1] == '>');
      std::size_t next = expression.find_first_not_of(" \n", end);
      const bool called = next != std::string::npos && expression[next] == '(';
      // a.title names a field of a record, which this scan does not follow.
      const bool record = next != std::string::npos &&
                          (expression[next] == '.' || expression.compare(next, 2, "->") == 0);
      if (depth == 0 && !member && !called && !record) pieces.names.push_back(expression.substr(i, end - i));
      i = end - 1;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) joining = false;
  }
  return pieces;
}

// The texts a constant's definitions hold: `name = "..."`, `name[] = {...}`.
std::vector<std::string> definitionTexts(const Source& source, const std::string& name, bool arraysOnly) {
  std::vector<std::string> texts;
  if (source.code.find(name) == std::string::npos) return texts;
  // name [size] = initializer
  for (std::size_t at : wordsOf(source.code, name)) {
    std::size_t start = skipSpace(source.code, at + name.size());
    bool array = false;
    if (start < source.code.size() && source.code[start] == '[') {
      const std::size_t close = source.code.find(']', start);
      if (close == std::string::npos) continue;
      array = true;
      start = skipSpace(source.code, close + 1);
    }
    if (start >= source.code.size() || source.code[start] != '=') continue;
    if (arraysOnly && !array) continue;
    start = skipSpace(source.code, start + 1);
    std::size_t end = start;
    int depth = 0;
    for (; end < source.code.size(); ++end) {
      char c = source.code[end];
      if (c == '"') {
        for (++end; end < source.code.size() && source.code[end] != '"'; ++end)
          if (source.code[end] == '\\') ++end;
      } else if (c == '{' || c == '(') {
        ++depth;
      } else if (c == '}' || c == ')') {
        --depth;
      } else if ((c == ';' || c == ',') && depth == 0) {
        break;
      }
    }
    std::string initializer = source.code.substr(start, end - start);
    if (!initializer.empty() && initializer.front() == '{') initializer = initializer.substr(1, initializer.size() - 2);
    for (auto& text : piecesOf(initializer).texts) texts.push_back(text);
  }
  return texts;
}

struct Lookup {
  std::string text;
  std::string where;
};

// The arguments of a call, split at its own commas.
std::vector<std::string> splitArguments(const std::string& arguments) {
  std::vector<std::string> parts(1);
  int depth = 0;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    char c = arguments[i];
    if (c == '"' || c == '\'') {
      std::size_t end = i;
      for (++end; end < arguments.size() && arguments[end] != c; ++end)
        if (arguments[end] == '\\') ++end;
      parts.back() += arguments.substr(i, end - i + 1);
      i = end;
      continue;
    }
    if (c == '(' || c == '{' || c == '[' || c == '<') ++depth;
    if (c == ')' || c == '}' || c == ']' || c == '>') --depth;
    if (c == ',' && depth == 0) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// Where each call of name opens its parenthesis (not a.name(, not x_name().
std::vector<std::size_t> callsOf(const std::string& code, const std::string& name) {
  std::vector<std::size_t> opens;
  for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
    if (at > 0) {
      char before = code[at - 1];
      if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.' || before == '>') continue;
    }
    std::size_t open = code.find_first_not_of(" \n", at + name.size());
    if (open != std::string::npos && code[open] == '(') opens.push_back(open);
  }
  return opens;
}

class TextScan {
 public:
  explicit TextScan(const std::vector<Source>& all) : all_(all) {
    // Twice, so a helper that hands its text to another helper is found too.
    for (int pass = 0; pass < 2; ++pass) findHelpers();
  }

  std::vector<Lookup> lookups() const {
    std::vector<Lookup> found;
    for (const Source& source : all_) {
      const std::string where = source.path.filename().string();
      for (const auto& [name, index] : helpers_) {
        for (std::size_t open : callsIn(source, name)) {
          if (isDefinition(source.code, open)) continue;
          auto arguments = splitArguments(argumentsAt(source.code, open));
          if (index >= arguments.size()) continue;
          for (auto& text : textsOf(arguments[index], source)) found.push_back({text.first, where + text.second});
        }
      }
    }
    return found;
  }

 private:
  // A helper's parameter of this index is looked up: localizedString's own
  // (and the payment services' PayPal::text), then every function that
  // hands a parameter of its own to one of them.
  void findHelpers() {
    for (const Source& source : all_) {
      for (const Definition& definition : definitionsIn(source.code)) {
        const std::string& name = definition.name;
        if (name == "if" || name == "for" || name == "while" || name == "switch" || name == "catch") continue;
        std::vector<std::string> parameters;
        for (std::string parameter : splitArguments(definition.parameters)) {
          if (auto equals = parameter.find('='); equals != std::string::npos) parameter.resize(equals);
          parameter = trimmed(parameter);
          if (parameter.size() >= 2 && parameter.compare(parameter.size() - 2, 2, "[]") == 0)
            parameter = trimmed(parameter.substr(0, parameter.size() - 2));
          std::size_t begin = parameter.size();
          while (begin > 0 && isWordChar(parameter[begin - 1])) --begin;
          parameters.push_back(parameter.substr(begin));
        }
        const std::size_t bodyStart = definition.body;
        const std::string body = blockAt(source.code, bodyStart);
        for (std::size_t i = 0; i < parameters.size(); ++i) {
          if (parameters[i].empty() || helpers_.count({name, i})) continue;
          for (const auto& [helper, index] : std::set<std::pair<std::string, std::size_t>>(helpers_)) {
            if (helper == name || body.find(helper.substr(helper.rfind(':') + 1)) == std::string::npos) continue;
            bool hands = false;
            for (std::size_t open : callsIn(source, helper, &body)) {
              if (hands) break;
              auto arguments = splitArguments(argumentsAt(body, open));
              hands = index < arguments.size() && trimmed(arguments[index]) == parameters[i];
            }
            if (hands) {
              helpers_.insert({name, i});
              break;
            }
          }
        }
      }
    }
  }

  struct Definition {
    std::string name;
    std::string parameters;
    std::size_t body;  // its opening brace
  };

  // Functions (name(parameters) [const] [override] {) and lambdas kept in
  // a name (auto counted = [...](parameters) [mutable] [-> type] {), whose
  // parameters hold no parenthesis.
  static std::vector<Definition> definitionsIn(const std::string& code) {
    std::vector<Definition> found;
    for (std::size_t open = code.find('('); open != std::string::npos; open = code.find('(', open + 1)) {
      const std::size_t close = code.find_first_of("()", open + 1);
      if (close == std::string::npos || code[close] != ')') continue;
      std::size_t before = open;
      while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1]))) --before;
      if (before == 0) continue;
      const bool lambda = code[before - 1] == ']';
      std::size_t after = skipSpace(code, close + 1);
      if (lambda) {
        after = skipWord(code, after, "mutable");
        if (code.compare(after, 2, "->") == 0) {
          std::size_t type = skipSpace(code, after + 2);
          const std::size_t typeStart = type;
          while (type < code.size() && (isWordChar(code[type]) || code[type] == ':')) ++type;
          if (type == typeStart) continue;
          after = skipSpace(code, type);
        }
      } else {
        after = skipWord(code, after, "const");
        after = skipWord(code, after, "override");
      }
      if (after >= code.size() || code[after] != '{') continue;
      std::size_t nameEnd = before;
      if (lambda) {
        const std::size_t capture = code.rfind('[', before - 1);
        if (capture == std::string::npos || code.find(']', capture) != before - 1) continue;
        nameEnd = capture;
        while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(code[nameEnd - 1]))) --nameEnd;
        if (nameEnd == 0 || code[nameEnd - 1] != '=') continue;
        --nameEnd;
        while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(code[nameEnd - 1]))) --nameEnd;
      }
      std::size_t nameStart = nameEnd;
      while (nameStart > 0 && (isWordChar(code[nameStart - 1]) ||
                               (!lambda && code[nameStart - 1] == ':' && nameStart > 1 && code[nameStart - 2] == ':'))) {
        nameStart -= code[nameStart - 1] == ':' ? 2 : 1;
      }
      while (nameStart < nameEnd && code[nameStart] == ':') ++nameStart;
      if (nameStart == nameEnd) continue;
      found.push_back({code.substr(nameStart, nameEnd - nameStart), code.substr(open + 1, close - open - 1), after});
    }
    return found;
  }

  // The calls of a helper in source (or in code, a part of it): a member
  // defined as Class::name is called so from outside, and by its bare name
  // in the files that define the class's members.
  static std::vector<std::size_t> callsIn(const Source& source, const std::string& helper,
                                          const std::string* code = nullptr) {
    const std::string& text = code ? *code : source.code;
    std::vector<std::size_t> opens = callsOf(text, helper);
    const std::size_t colon = helper.rfind("::");
    if (colon != std::string::npos) {
      const std::string owner = helper.substr(0, colon);
      const std::string bare = owner.substr(owner.rfind(':') == std::string::npos ? 0 : owner.rfind(':') + 1);
      if (source.path.stem() == bare || source.code.find(bare + "::") != std::string::npos)
        for (std::size_t open : callsOf(text, helper.substr(colon + 2))) opens.push_back(open);
    }
    return opens;
  }

  static bool isDefinition(const std::string& code, std::size_t open) {
    std::size_t close = open;
    for (int depth = 0; close < code.size(); ++close) {
      if (code[close] == '(') ++depth;
      if (code[close] == ')' && --depth == 0) break;
    }
    std::size_t next = code.find_first_not_of(" \n", close + 1);
    if (next == std::string::npos) return false;
    if (code[next] == '{') return true;
    return code.compare(next, 5, "const") == 0 || code.compare(next, 8, "override") == 0;
  }

  // The texts an argument stands for, each with where its constant came from.
  std::vector<std::pair<std::string, std::string>> textsOf(const std::string& argument, const Source& source) const {
    std::vector<std::pair<std::string, std::string>> texts;
    Pieces pieces = piecesOf(argument);
    for (auto& text : pieces.texts) texts.push_back({text, ""});
    for (const std::string& qualified : pieces.names) {
      const std::size_t colon = qualified.rfind("::");
      const std::string owner = colon == std::string::npos ? "" : qualified.substr(0, colon);
      const std::string name = colon == std::string::npos ? qualified : qualified.substr(colon + 2);
      const bool constant = name.size() > 1 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1]));
      // A constant is defined beside its owner (Class::kName), else beside
      // the lookup (its file or its header); an array of texts, or the list
      // a loop's variable runs over, only in the lookup's own file.
      const std::string stem =
          owner.empty() ? source.path.stem().string() : owner.substr(owner.rfind("::") == std::string::npos ? 0 : owner.rfind("::") + 2);
      std::vector<std::string> found;
      for (const Source& other : all_)
        if (other.path.stem() == stem)
          for (auto& text : definitionTexts(other, name, !constant)) found.push_back(text);
      if (found.empty() && constant)
        for (const Source& other : all_)
          for (auto& text : definitionTexts(other, name, false)) found.push_back(text);
      if (!constant) {
        // for (... name : {texts}): the list a loop's variable runs over.
        for (std::size_t at : wordsOf(source.code, "for")) {
          std::size_t open = skipSpace(source.code, at + 3);
          if (open >= source.code.size() || source.code[open] != '(') continue;
          const std::size_t stop = source.code.find_first_of(";:()", open + 1);
          if (stop == std::string::npos || source.code[stop] != ':') continue;
          const std::string head = trimmed(source.code.substr(open + 1, stop - open - 1));
          if (head.size() < name.size() || head.compare(head.size() - name.size(), name.size(), name) != 0) continue;
          if (head.size() > name.size() && isWordChar(head[head.size() - name.size() - 1])) continue;
          const std::size_t list = skipSpace(source.code, stop + 1);
          if (list < source.code.size() && source.code[list] == '{')
            for (auto& text : piecesOf(blockAt(source.code, list)).texts) found.push_back(text);
        }
      }
      for (auto& text : found) texts.push_back({text, " (" + qualified + ")"});
    }
    return texts;
  }

  const std::vector<Source>& all_;
  std::set<std::pair<std::string, std::size_t>> helpers_{{"localizedString", 0}, {"PayPal::text", 0}};
};

std::vector<Lookup> lookedUpTexts(const std::vector<Source>& all) { return TextScan(all).lookups(); }

fs::path sourceTree() { return fs::path(platform::sourceTreeResourcesFolder()).parent_path(); }

TEST(FrenchBundle, HoldsEveryTextTheScreensLookUp) {
  auto french = platform::Bundle::bundleWithPath(zvserver::defaultFixturesDir() / "strings" / "fr");
  ASSERT_TRUE(french);
  const std::string absent = "\x01 not in the bundle";
  const std::vector<Lookup> texts = lookedUpTexts(sources(sourceTree()));
  std::map<std::string, std::set<std::string>> missing;
  for (const Lookup& lookup : texts)
    if (!lookup.text.empty() && french->localizedString(lookup.text, absent) == absent)
      missing[lookup.text].insert(lookup.where);
  std::string report;
  for (const auto& [text, places] : missing) {
    // Written as the bundle writes its keys, ready to be given their French.
    std::string escaped;
    for (char c : text) escaped += c == '\n' ? std::string("\\n") : c == '"' ? std::string("\\\"") : std::string(1, c);
    report += "\"" + escaped + "\" (";
    for (const auto& place : places) report += (place == *places.begin() ? "" : ", ") + place;
    report += ")\n";
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " texts have no French:\n" << report;
}

// The scan itself: a lookup written in any of the ways the screens use is
// found, and what is no text (a key read from a reply) is not asked for.
TEST(FrenchBundle, FindsTheTextsOfEveryKindOfLookup) {
  const std::string header = R"(
struct Screen { static constexpr const char* kTitle = "Payment not known"; };
)";
  const std::string code = R"(
static const char* const kLabels[] = {"Area", "Party Size"};
void f() {
  // localizedString("In a comment");
  a = localizedString("Tap here "
                      "to retry");
  b = localizedString(editing ? "Done" : "Edit");
  c = localizedString(Screen::kTitle);
  d = localizedString(kLabels[row]);
  e = localizedString(stringValue(tab, "TabLabel"));
  static const char* const labels[] = {"Back", "Next"};
  g = localizedString(labels[row]);
  auto counted = [](const std::string& number, const char* what) { return number + localizedString(what); };
  h = counted(n, "views");
}
)";
  std::vector<Source> all{{"features/x/Screen.h", withoutComments(header)},
                          {"features/x/Screen.cpp", withoutComments(code)}};
  std::set<std::string> found;
  for (const Lookup& lookup : lookedUpTexts(all)) found.insert(lookup.text);
  EXPECT_EQ(found, (std::set<std::string>{"Tap here to retry", "Done", "Edit", "Payment not known", "Area",
                                          "Party Size", "Back", "Next", "views"}));
}

}  // namespace
}  // namespace zv

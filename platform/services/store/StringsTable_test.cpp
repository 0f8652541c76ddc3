/*
 * Checks how StringsTable::parse turns bytes into entries: encodings, comments, escapes, keys
 * without a value, and what is left after a fault. One helper encodes the same sample text as
 * UTF-16 in four forms, so a difference between them can only come from decoding. The malformed
 * cases look at both halves of the result, the error and the entries read before it.
 */
#include "platform/services/store/StringsTable.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

Data utf16(const std::u16string& text, bool littleEndian, bool bom) {
  Data out;
  auto put = [&](char16_t u) {
    if (littleEndian) {
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    } else {
      out += static_cast<char>(u >> 8);
      out += static_cast<char>(u & 0xFF);
    }
  };
  // 0xFEFF goes through the same put as the text, so it comes out as FF FE in little endian and FE
  // FF in big endian.
  if (bom) put(0xFEFF);
  for (char16_t u : text) put(u);
  return out;
}

const char16_t* kCommentedTable =
    u"/* Header comment\n   over two lines */\n"
    u"\"Cancel\" = \"Annuler\"; // trailing comment\n"
    u"// a whole line of comment with \"quotes\" = \"x\";\n"
    u"\"Say \\\"hi\\\"\" = \"Dis \\\"salut\\\"\\n\\tà\\\\tous\";\n"
    u"\"Caf\\U00e9\" = \"\\U263A \\UD83D\\UDE00\";\n"
    u"\"Déjà\" = \"vu\";\n";

TEST(StringsTable, ReadsUtf16WithCommentsAndEscapesInBothByteOrders) {
  for (bool le : {true, false}) {
    for (bool bom : {true, false}) {
      StringsTable t = StringsTable::parse(utf16(kCommentedTable, le, bom));
      SCOPED_TRACE(std::string(le ? "LE" : "BE") + (bom ? " with BOM" : " without BOM"));
      ASSERT_FALSE(t.error) << t.error->message;
      // Four, not five: the quoted pair inside the comment line must not become an entry.
      EXPECT_EQ(t.entries.size(), 4u);
      EXPECT_EQ(t.entries["Cancel"], "Annuler");
      EXPECT_EQ(t.entries["Say \"hi\""], "Dis \"salut\"\n\t\xC3\xA0\\tous");
      // \UD83D\UDE00 is a surrogate pair for one character: 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600, four bytes in UTF-8.
      EXPECT_EQ(t.entries["Caf\xC3\xA9"], "\xE2\x98\xBA \xF0\x9F\x98\x80");
      EXPECT_EQ(t.entries["D\xC3\xA9j\xC3\xA0"], "vu");
    }
  }
}

TEST(StringsTable, ReadsUtf8WithAndWithoutMark) {
  Data plain = "\"Done\" = \"Fertig\";\n\"Ok\";\nbare_key = \"bare\";";
  for (const Data& bytes : {plain, Data("\xEF\xBB\xBF") + plain}) {
    StringsTable t = StringsTable::parse(bytes);
    ASSERT_FALSE(t.error) << t.error->message;
    EXPECT_EQ(t.entries["Done"], "Fertig");
    EXPECT_EQ(t.entries["Ok"], "Ok");  // a key alone stands for itself
    EXPECT_EQ(t.entries["bare_key"], "bare");
  }
}

TEST(StringsTable, ReportsMalformedTextWithItsLineAndKeepsEarlierEntries) {
  struct Case {
    const char* text;
    const char* fragment;
  } cases[] = {
      {"\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";", "line 3: expected \";\""},
      {"\"a\" = \"1\";\n\"b\" \"2\";", "line 2: expected \"=\""},
      {"\"a\" = \"1\";\n/* never closed", "unterminated comment"},
      {"\"a\" = \"1\";\n\"b\" = \"open", "unterminated string"},
      {"\"a\" = \"1\";\n\"b\" = \"\\Uzz\";", "\\U without"},
  };
  for (const auto& c : cases) {
    StringsTable t = StringsTable::parse(c.text);
    ASSERT_TRUE(t.error) << c.text;
    EXPECT_NE(t.error->message.find(c.fragment), std::string::npos) << t.error->message;
    EXPECT_EQ(t.entries["a"], "1");
  }
}

TEST(StringsTable, LaterDuplicateWinsAndLoneSurrogateBecomesReplacement) {
  StringsTable t = StringsTable::parse("\"k\" = \"old\"; \"k\" = \"new\"; \"s\" = \"\\UD83D!\";");
  ASSERT_FALSE(t.error);
  EXPECT_EQ(t.entries["k"], "new");
  // A high surrogate with no low one after it becomes U+FFFD (EF BF BD), and the "!" that follows
  // is kept.
  EXPECT_EQ(t.entries["s"], "\xEF\xBF\xBD!");
}

}  // namespace
}  // namespace platform

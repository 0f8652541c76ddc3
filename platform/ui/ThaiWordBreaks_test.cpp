#include "platform/ui/ThaiWordBreaks.h"

#include <gtest/gtest.h>
#include <thai/thbrk.h>
#include <thai/thwchar.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::textmeasure {
namespace {

constexpr bool thaiLetter(std::uint32_t c) {
  return ((c >= 0xE01 && c <= 0xE3A) || (c >= 0xE40 && c <= 0xE4E)) && c != 0xE2F && c != 0xE46;
}

// Where libthai's own breaker, on its own dictionary, ends the run's words.
std::vector<std::uint32_t> libthaisBreaks(ThBrk* breaker, const std::vector<std::uint32_t>& run) {
  std::vector<thchar_t> tis;
  for (std::uint32_t c : run) tis.push_back(th_uni2tis(c));
  tis.push_back(0);
  std::vector<int> at(run.size() + 1);
  const int found = th_brk_find_breaks(breaker, tis.data(), at.data(), at.size());
  return std::vector<std::uint32_t>(at.begin(), at.begin() + found);
}

// Runs of Thai as phrases make them (common words run together), as
// random syllables (which the dictionary mostly has no word for, so its
// paths look ahead for words to resume at) and as letters at random (no
// syllable rules: every way its break hints go): the breaks are libthai's,
// every one.
TEST(ThaiWordBreaks, AreLibthaisOwnForRunsOfEveryKind) {
  ThBrk* breaker = th_brk_new(nullptr);
  ASSERT_NE(breaker, nullptr) << "libthai's dictionary is not installed";
  unsigned seed = 17;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  auto decode = [](const char* utf8, std::vector<std::uint32_t>& into) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; p += 3)
      into.push_back((std::uint32_t(p[0] & 0x0F) << 12) | (std::uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F));
  };
  static const char* const words[] = {
      "ภาษา", "ไทย",  "ไม่มี", "ช่องว่าง", "ระหว่าง", "คำ",    "กำลัง", "ทำงาน", "ที่",     "บ้าน",  "เกิด",   "น้ำ",
      "ท่วม", "หนัก", "มาก", "จริง",   "ครับ",    "สวัสดี", "ร้านอาหาร", "เปิด", "ทุกวัน", "ตั้งแต่", "เช้า",   "ถึง",
      "เย็น", "เรือ",  "ออก", "จาก",    "ท่าเรือ",  "ทุก",   "ชั่วโมง", "ตลาด", "ปลา",   "สด",   "ขาย",   "ราคา",
      "ถูก",  "วันนี้", "พรุ่งนี้", "อากาศ", "โรงพยาบาล", "เครื่องบิน", "ลอยกระทง", "สงกรานต์", "กรุงเทพ", "ผู้ใหญ่"};
  enum Kind { kPhrases, kSyllables, kLetters };
  int compared = 0, broken = 0;
  for (Kind kind : {kPhrases, kSyllables, kLetters}) {
    for (int n = 0; n < 3000; ++n) {
      std::vector<std::uint32_t> run;
      for (unsigned parts = 1 + next() % 12; parts; --parts) {
        if (kind == kPhrases) {
          decode(words[next() % std::size(words)], run);
        } else if (kind == kSyllables) {
          if (next() % 4 == 0) run.push_back(0x0E40 + next() % 5);
          run.push_back(0x0E01 + next() % 46);
          if (next() % 3 == 0) run.push_back(std::array<std::uint32_t, 7>{0xE34, 0xE35, 0xE36, 0xE37, 0xE31, 0xE38, 0xE39}[next() % 7]);
          if (next() % 3 == 0) run.push_back(0x0E48 + next() % 4);
          if (next() % 4 == 0) run.push_back(next() % 2 ? 0x0E33 : 0x0E32);
        } else {
          for (unsigned k = 1 + next() % 6; k; --k) {
            std::uint32_t c;
            do c = 0x0E01 + next() % 0x4E; while (!thaiLetter(c));
            run.push_back(c);
          }
        }
      }
      std::vector<std::uint32_t> ours;
      ASSERT_TRUE(thaiDictionaryBreaks(run, ours));
      const std::vector<std::uint32_t> theirs = libthaisBreaks(breaker, run);
      ASSERT_EQ(ours, theirs) << "kind " << kind << ", run " << n << " of " << run.size() << " characters";
      ++compared;
      broken += !ours.empty();
    }
  }
  // A character alone, marks alone, the run that is one word.
  for (const std::vector<std::uint32_t>& run : std::vector<std::vector<std::uint32_t>>{
           {0xE01}, {0xE48}, {0xE31, 0xE48, 0xE4C}, {0xE20, 0xE32, 0xE29, 0xE32}, {0xE33, 0xE33}}) {
    std::vector<std::uint32_t> ours;
    ASSERT_TRUE(thaiDictionaryBreaks(run, ours));
    EXPECT_EQ(ours, libthaisBreaks(breaker, run));
  }
  th_brk_delete(breaker);
  EXPECT_GT(broken, compared / 3) << "the dictionary broke few runs: the runs test little";
}

}  // namespace
}  // namespace platform::textmeasure

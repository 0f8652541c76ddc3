/*
 * Checks the addresses built for the wall's pages, replies and posts character by character, and
 * the multipart body of a post against golden files. The address tests only compare strings, and
 * each expected one spells out the field order and the escaping. They depend on process-wide
 * state: the fixture writes the base address and app code before each test and resets the device
 * after it. The paging and multipart tests need none of that and run as plain tests.
 */
#include <gtest/gtest.h>

#include "features/community/WallPostRequests.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/MultipartFormBody.h"
#include "framework/social/CommunitySignIn.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

class WallAddresses : public ::testing::Test {
 protected:
  void SetUp() override {
    ContentRequest::setBaseAddress("http://content.test");
    platform::UserDefaults::standard().setString("appCode", "venue");
  }
  // A test that switches to the tablet profile would otherwise leave device=ipad in the addresses
  // of later tests.
  void TearDown() override { platform::Device::reset(); }
};

TEST_F(WallAddresses, PagesAndRepliesKeepTheServersFieldOrder) {
  EXPECT_EQ(WallPostRequests::recentsURL(404, 0),
            "http://content.test/iphone/comment_list.php?app_code=venue&tab_id=404&device=iphone&count=20&offset=0");
  // The position goes between the device and the count, with six decimals: -4.14 is sent as
  // -4.140000.
  EXPECT_EQ(WallPostRequests::nearByURL(404, WallPosition::of(50.365, -4.14), 40),
            "http://content.test/iphone/comment_list.php?app_code=venue&tab_id=404&device=iphone"
            "&latitude=50.365000&longitude=-4.140000&count=20&offset=40");
  // Before the first fix the position is sent empty.
  EXPECT_EQ(WallPostRequests::nearByURL(404, std::nullopt, 0),
            "http://content.test/iphone/comment_list.php?app_code=venue&tab_id=404&device=iphone"
            "&latitude=&longitude=&count=20&offset=0");
  // Only the device field follows the profile; the path keeps its /iphone/ part on a tablet.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  EXPECT_EQ(WallPostRequests::recentsURL(404, 20),
            "http://content.test/iphone/comment_list.php?app_code=venue&tab_id=404&device=ipad&count=20&offset=20");
}

// The tail is what must follow "device=iphone&"; an empty tail means the post gives no parent, and
// the address then ends in "&".
struct WallParentCase {
  const char* name;
  Value post;
  std::string tail;
};

class WallReplyAddresses : public WallAddresses, public ::testing::WithParamInterface<WallParentCase> {};

TEST_P(WallReplyAddresses, CarryTheParentOnlyAsANumber) {
  const auto& c = GetParam();
  EXPECT_EQ(WallPostRequests::repliesURL(404, c.post),
            "http://content.test/iphone/comment_list.php?app_code=venue&tab_id=404&device=iphone&" + c.tail);
}

INSTANTIATE_TEST_SUITE_P(
    Posts, WallReplyAddresses,
    ::testing::Values(WallParentCase{"NumberText", Value{{"id", "12"}}, "parent_id=12"},
                      WallParentCase{"Number", Value{{"id", 31}}, "parent_id=31"},
                      WallParentCase{"Zero", Value{{"id", "0"}}, ""},
                      WallParentCase{"Missing", Value{{"name", "Maya"}}, ""},
                      // Whatever follows the number never reaches the address.
                      WallParentCase{"TextAfterTheNumber", Value{{"id", "7&tab_id=1"}}, "parent_id=7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallAddresses, APostCarriesTheIdentityItsDigestAndTheParent) {
  auto poster = CommunitySignIn::create({}, CommunitySignIn::Form::Typed);
  // The identity is set by hand, so no sign-in has to run first.
  poster->m_loggedIn = true;
  poster->m_strTID = "harbour_fan";
  // The space, "&" and "=" must arrive escaped; a bare "&" would end the name field early and
  // start another.
  poster->m_strName = "Fish & Chips = Joy";
  std::string start = "http://content.test/iphone/comment_post.php?app_code=venue&tab_id=404&user_type=2"
                      "&user_id=harbour_fan&name=Fish%20%26%20Chips%20%3D%20Joy&latitude=50.365000"
                      "&longitude=-4.140000&hash=" +
                      CommunitySignIn::commentDigest("harbour_fan", "2") + "&";
  // The digest covers the user id and "2", the same value user_type carries. Without a parent the
  // address still ends in "&", so the parent of the next case is simply appended.
  EXPECT_EQ(WallPostRequests::postURL(404, *poster, WallPosition::of(50.365, -4.14), std::nullopt), start);
  EXPECT_EQ(WallPostRequests::postURL(404, *poster, WallPosition::of(50.365, -4.14), 88), start + "parent_id=88");
}

// The argument is the number of posts held so far, in pages of 20. 27 is one full page and a short
// one of 7, so the list has ended; 40 is two full pages, so more may follow. Zero is a multiple of
// 20 too, but asks for nothing.
TEST(WallPaging, AnotherPageOnlyWhileEveryPageCameBackFull) {
  EXPECT_FALSE(WallPostRequests::wantsAnotherPage(0));
  EXPECT_TRUE(WallPostRequests::wantsAnotherPage(20));
  EXPECT_FALSE(WallPostRequests::wantsAnotherPage(27));
  EXPECT_TRUE(WallPostRequests::wantsAnotherPage(40));
}

// The body with its line ends and bytes shown, for the golden files.
std::string visibleMultipart(const platform::Data& body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    // Where char is signed, 0xFF would reach the format as a negative int and print as FFFFFFFF
    // instead of FF.
    unsigned char c = static_cast<unsigned char>(body[i]);
    // Only a full CR LF pair becomes a visible mark and a real line break; a lone CR or LF falls
    // through to the hex form, as \x0D or \x0A.
    if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
      out += "\\r\\n\n";
      ++i;
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TEST(WallMultipart, TextPartsThenTheImagePartWithOrWithoutAPhoto) {
  EXPECT_EQ(MultipartFormBody::contentType(),
            "multipart/form-data; boundary=---------------------------ZEMBRAAPP-MULTIPARTFORM");
  EXPECT_GOLDEN(visibleMultipart(MultipartFormBody::build({{"context", ""}, {"comment", "Great set & encore"}}, "")),
                "multipart-no-photo");
  // The length is given because the bytes include a zero, where a plain C string would stop. They
  // also hold a CR LF, which must come through the body unchanged.
  const platform::Data jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\r\n\xFF\xD9", 14);
  EXPECT_GOLDEN(visibleMultipart(MultipartFormBody::build({{"context", ""}, {"comment", "Café crowd"}}, jpeg)),
                "multipart-photo");
}

}  // namespace
}  // namespace zv

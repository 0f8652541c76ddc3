/*
 * Pins down which account a typed post is sent as, the digests made from the two ids, and the
 * percent-encoding of a form body. The parameterised suite sets the ids directly on a new object,
 * without signing in, and compares the results with fixed strings. The attendance test also swaps
 * one digest piece through a settings file.
 */
#include "framework/social/CommunitySignIn.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/settings/BuildSettings.h"
#include "framework/social/SocialSettings.h"
#include "testing/TempDir.h"

namespace zv {
namespace {

// The digests against MD5 values worked out apart from this code, with the
// protocol's default pieces.
struct CommunityDigestCase {
  const char* name;
  std::string facebookId;
  std::string twitterId;
  std::string userType;
  std::string userId;
  std::string fanWall;
  std::string comment;
};

class CommunityDigests : public ::testing::TestWithParam<CommunityDigestCase> {};

TEST_P(CommunityDigests, FollowTheIdentity) {
  const auto& c = GetParam();
  auto signIn = CommunitySignIn::create({}, CommunitySignIn::Form::Typed);
  signIn->m_strFBID = c.facebookId;
  signIn->m_strTID = c.twitterId;
  EXPECT_EQ(signIn->userType(), c.userType);
  EXPECT_EQ(signIn->userId(), c.userId);
  EXPECT_EQ(signIn->fanWallDigest(), c.fanWall);
  // Only the chosen user id and type go in here, so the BothIds case expects the same value as the
  // Facebook one, while their fan wall digests differ.
  EXPECT_EQ(signIn->commentDigest(), c.comment);
  // The same identity always gives the same digits.
  EXPECT_EQ(CommunitySignIn::fanWallDigest(c.facebookId, c.twitterId), c.fanWall);
}

INSTANTIATE_TEST_SUITE_P(
    Identities, CommunityDigests,
    ::testing::Values(
        CommunityDigestCase{"Twitter", "", "harbour_fan", "2", "harbour_fan", "5d1223538c9e9b4ef77531b145b9bc74",
                            "FC24E1D0321B31BF3B4C85EDEBDA1386"},
        CommunityDigestCase{"Facebook", "1000042", "", "1", "1000042", "4c90351ba86627db7a6a2b0c1c838f4e",
                            "B489F3B53601B8C971E329CFF6839BC6"},
        // Signed in with both: Facebook posts, and the wall's digest holds both ids.
        CommunityDigestCase{"BothIds", "1000042", "harbour_fan", "1", "1000042", "a23eb7030ce0d4e9e09802ae0b185a88",
                            "B489F3B53601B8C971E329CFF6839BC6"},
        // The digest is of the UTF-8 bytes.
        CommunityDigestCase{"NonAsciiName", "", "Zoë", "2", "Zoë", "af0dc193893a610286db25a17e1ee09e",
                            "EFB8847B20CDF7114BE2008033F01279"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommunityDigestPieces, AttendanceHasItsOwnPiecesAndTheSettingsFileReplacesThem) {
  EXPECT_EQ(CommunitySignIn::goingDigest("1000042", "1"), "8F6915AF81814D056D721CA3AADC547F");

  zvtest::TempDir config;
  auto file = config.path() / "settings.json";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(file) << R"({"digest_fan_wall": "abcdef"})";
  std::string path = file.string();
  // Every other name gets null, so variables set on the machine cannot change the result.
  BuildSettings::load([&](const char* name) -> const char* {
    return std::string(name) == "ZV_SETTINGS_FILE" ? path.c_str() : nullptr;
  }).apply();
  EXPECT_EQ(CommunitySignIn::fanWallDigest("", "harbour_fan"), "983353e07b181ed6e4f5d190d54b74ea");
  // The pieces the file left alone keep the protocol's defaults.
  EXPECT_EQ(CommunitySignIn::goingDigest("1000042", "1"), "8F6915AF81814D056D721CA3AADC547F");
  // The settings are shared by the whole process. A failed EXPECT does not end the test, so this
  // still runs and later tests find the defaults.
  SocialSettings::shared().reset();
}

TEST(CommunityFormBody, EncodesEveryByteButTheUnreserved) {
  // A space becomes %20 and a real plus %2B, ë is encoded as its two UTF-8 bytes, and an empty
  // value keeps its name and equals sign.
  EXPECT_EQ(communityFormBody({{"comment", "Fish & chips = 2+2 ~ok."}, {"name", "Zoë"}, {"fb_id", ""}}),
            "comment=Fish%20%26%20chips%20%3D%202%2B2%20~ok.&name=Zo%C3%AB&fb_id=");
}

}  // namespace
}  // namespace zv

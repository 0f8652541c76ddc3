/*
 * Checks the reading of XML into values by comparing small documents with the JSON they should
 * equal, then the refusal of entities, the bound on field length and the lookup by dotted path.
 * The shape cases run through one parameterised test, so a new shape needs only a new row.
 */
#include "platform/services/web/XmlDictionary.h"

#include "platform/services/web/OutsideXml.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct XmlShapeCase {
  const char* name;
  const char* xml;
  const char* json;  // the expected value; "" for nothing
};

class XmlShapes : public ::testing::TestWithParam<XmlShapeCase> {};

TEST_P(XmlShapes, ReadIntoNestedValues) {
  auto read = dictionaryFromXml(GetParam().xml);
  // The dump is evaluated only when the expectation fails, which is when a value exists to be
  // dumped.
  if (std::string(GetParam().json).empty()) {
    EXPECT_FALSE(read) << read->dump();
    return;
  }
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, *parseJson(GetParam().json));
}

// The last argument makes each case's name part of the test's name, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlShapes,
    ::testing::Values(
        XmlShapeCase{"SingleChild", "<feed><title>Gigs</title></feed>", R"({"feed":{"title":"Gigs"}})"},
        XmlShapeCase{"RepeatedChild", "<feed><entry><id>1</id></entry><entry><id>2</id></entry></feed>",
                     R"({"feed":{"entry":[{"id":"1"},{"id":"2"}]}})"},
        XmlShapeCase{"QualifiedNamesAndAttributes",
                     "<feed xmlns:media='m' xmlns:gphoto='g'><media:group><media:content url='a.jpg' "
                     "type='image/jpeg'/></media:group><gphoto:id>7</gphoto:id></feed>",
                     R"({"feed":{"media:group":{"media:content":{"@url":"a.jpg","@type":"image/jpeg"}},"gphoto:id":"7"}})"},
        XmlShapeCase{"TextBesideAttributes", "<a><title type='text'>Quay</title></a>",
                     R"({"a":{"title":{"@type":"text","text":"Quay"}}})"},
        XmlShapeCase{"MixedText", "<a>before<b>x</b>after</a>", R"({"a":{"b":"x","text":"beforeafter"}})"},
        XmlShapeCase{"EmptyElementLeftOut", "<a><empty/><b>1</b></a>", R"({"a":{"b":"1"}})"},
        XmlShapeCase{"CharacterReferences", "<a><t>Rock &#38; Roll&#39;s night &#x263A;</t></a>",
                     R"({"a":{"t":"Rock & Roll's night \u263a"}})"},
        XmlShapeCase{"TextTrimmed", "<a>\n  <t>  Quay  </t>\n  <u>1</u>\n</a>", R"({"a":{"t":"Quay","u":"1"}})"},
        XmlShapeCase{"NotXml", "<a><b></a>", ""}, XmlShapeCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<XmlShapeCase>& info) { return std::string(info.param.name); });

// Covers an entity that points at a file and one declared in the document itself. The second would
// grow quickly: 100 references, 300 characters in all, stand for 10,000. Both documents are
// refused whole, so not even the plain <u> element comes back.
TEST(XmlDictionaryEntities, ADocumentDeclaringAnEntityIsRefused) {
  EXPECT_FALSE(dictionaryFromXml(
      "<?xml version='1.0'?><!DOCTYPE a [<!ENTITY secret SYSTEM 'file:///etc/hostname'>]><a><t>&secret;</t><u>1</u></a>"));
  std::string refs;
  for (int i = 0; i < 100; ++i) refs += "&b;";
  EXPECT_FALSE(dictionaryFromXml("<!DOCTYPE a [<!ENTITY b '" + std::string(100, 'b') + "'>]><a t='" + refs + "'/>"));
  // Without entities every text and attribute is as long as the document holds, up to the bound.
  auto read = dictionaryFromXml("<a t='" + std::string(OutsideXml::kMaxFieldBytes + 10, 'x') + "'><u>1</u></a>");
  ASSERT_TRUE(read);
  // The attribute is ten characters over the bound; the surplus is cut and the document is still
  // accepted.
  EXPECT_EQ((*read)["a"]["@t"].get<std::string>().size(), OutsideXml::kMaxFieldBytes);
}

// Here c occurs twice and d once, yet both come back as lists. A missing name, a path that runs on
// through the text "3" and an absent document all give an empty list, so callers can loop without
// checking first.
TEST(XmlListAt, GivesOneOrManyElementsAsAList) {
  auto document = dictionaryFromXml("<r><c><n>1</n></c><c><n>2</n></c><d><n>3</n></d></r>");
  EXPECT_EQ(xmlListAt(document, "r.c"), *parseJson(R"([{"n":"1"},{"n":"2"}])"));
  EXPECT_EQ(xmlListAt(document, "r.d"), *parseJson(R"([{"n":"3"}])"));
  EXPECT_EQ(xmlListAt(document, "r.d.n"), *parseJson(R"(["3"])"));
  EXPECT_EQ(xmlListAt(document, "r.e"), Value::array());
  EXPECT_EQ(xmlListAt(document, "r.d.n.x"), Value::array()) << "a path through a text";
  EXPECT_EQ(xmlListAt(std::nullopt, "r"), Value::array());
}

}  // namespace
}  // namespace platform

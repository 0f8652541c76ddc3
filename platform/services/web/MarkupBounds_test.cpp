// Outside markup that would cost the parsers more than its size is refused,
// in words, by every reader of it; ordinary documents, and floods that sit
// where no parser reads markup, are read as before.
#include "platform/services/web/MarkupBounds.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

#include "platform/services/payment/AuthorizeNet.h"
#include "platform/services/payment/ExpressCheckout.h"
#include "platform/services/web/HtmlText.h"
#include "platform/services/web/MarkupFloods.h"
#include "platform/services/web/OutsideXml.h"
#include "platform/services/web/XmlDictionary.h"

namespace platform {
namespace {

std::string utf16le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

std::string nestedScopes(int levels, std::size_t each) {
  std::string open, close;
  for (int level = 0; level < levels; ++level) {
    std::string prefix = "l" + std::to_string(level) + "p";
    std::string declarations;
    for (std::size_t i = 0; i < each; ++i)
      declarations += " xmlns:" + prefix + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    open += "<e" + declarations + ">";
    close = "</e>" + close;
  }
  return "<r>" + open + close + "</r>";
}

// Many elements within every bound alone, past the work per byte together.
std::string heavyElements(int elements, std::size_t attributesEach) {
  std::string out = "<r>";
  for (int i = 0; i < elements; ++i) out += "<e" + floods::attributes(attributesEach) + "/>";
  return out + "</r>";
}

struct Flood {
  const char* what;
  std::string document;
  const char* words;
};

std::vector<Flood> xmlFloods() {
  return {
      {"50,000 attributes on an item", floods::feed(floods::attributes(50000)), "more than 1024 attributes"},
      {"150,000 namespaces on one element", "<rss" + floods::namespaces(150000) + "><channel/></rss>",
       "more than 256 namespaces"},
      {"namespaces piled over nested elements", nestedScopes(5, 250), "namespaces are declared at once"},
      {"attributes within the bound on each of many elements", heavyElements(40, 1000), "steps a byte"},
      {"the attribute flood in UTF-16", utf16le(floods::feed(floods::attributes(50000))), "more than 1024 attributes"},
      {"attributes declared in the document type",
       "<!DOCTYPE r [<!ATTLIST r a CDATA \"1\" xmlns:p CDATA \"urn:p\">]><r/>", "declares attributes"},
  };
}

TEST(OutsideMarkupBounds, EveryXmlReaderRefusesTheFloodsInWords) {
  for (const auto& flood : xmlFloods()) {
    SCOPED_TRACE(flood.what);
    std::string why;
    EXPECT_FALSE(OutsideXml::read(flood.document, {}, &why));
    EXPECT_NE(why.find(flood.words), std::string::npos) << why;
    OutsideXmlOptions forgiving;
    forgiving.keepBeforeFault = true;
    forgiving.undeclaredEightBitAsWindows1252 = true;
    EXPECT_FALSE(OutsideXml::read(flood.document, forgiving)) << "nothing before the flood is kept either";
    // The photo feeds' reader.
    EXPECT_FALSE(dictionaryFromXml(flood.document));
  }
  // The checkout's replies: a token beside the flood is never taken.
  const std::string replies[] = {
      "<Envelope><Body><SetExpressCheckoutResponse" + floods::attributes(50000) +
          "><Token>EC-1</Token></SetExpressCheckoutResponse></Body></Envelope>",
      "<Envelope" + floods::namespaces(150000) +
          "><Body><SetExpressCheckoutResponse><Token>EC-1</Token></SetExpressCheckoutResponse></Body></Envelope>",
  };
  for (const auto& reply : replies) EXPECT_FALSE(ExpressCheckout::readReply(ExpressCheckout::Operation::Set, reply));
  // The card gateway's three replies: an approval or a charge's state beside the flood is never taken.
  const std::string approved = "<messages><resultCode>Ok</resultCode></messages><transactionResponse>"
                               "<responseCode>1</responseCode><transId>T-1</transId></transactionResponse>";
  const std::string details = "<messages><resultCode>Ok</resultCode></messages><transaction><transId>T-1</transId>"
                              "<transactionStatus>capturedPendingSettlement</transactionStatus></transaction>";
  const std::string unsettled = "<messages><resultCode>Ok</resultCode></messages><transactions><transaction>"
                                "<transId>T-1</transId></transaction></transactions>";
  for (const auto& flood : {floods::attributes(50000), floods::namespaces(150000), floods::namespaces(20)}) {
    const bool plain = flood.size() < 1000;
    auto wrap = [&flood](const std::string& root, const std::string& inside) {
      return "<" + root + flood + ">" + inside + "</" + root + ">";
    };
    EXPECT_EQ(AuthNetResponse::parse(wrap("createTransactionResponse", approved)).has_value(), plain);
    EXPECT_EQ(AuthNetTransactionDetails::parse(wrap("getTransactionDetailsResponse", details)).has_value(), plain);
    EXPECT_EQ(AuthNetUnsettledList::parse(wrap("getUnsettledTransactionListResponse", unsettled)).has_value(), plain);
  }
  auto plain = ExpressCheckout::readReply(
      ExpressCheckout::Operation::Set,
      "<Envelope" + floods::namespaces(20) + "><Body><SetExpressCheckoutResponse><Token>EC-1</Token></SetExpressCheckoutResponse></Body></Envelope>");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->token, "EC-1");
}

TEST(OutsideMarkupBounds, OrdinaryDocumentsAndFloodsWhereNoMarkupIsReadPass) {
  const std::string flood = "<item" + floods::attributes(5000) + ">";
  const std::pair<const char*, std::string> read[] = {
      {"a feed declaring a dozen namespaces on its root",
       "<rss" + floods::namespaces(12) + "><channel><item" + floods::attributes(200) + "><title>t</title></item></channel></rss>"},
      {"a flood inside a comment", "<r><!--" + flood + "--><t>t</t></r>"},
      {"a flood inside CDATA", "<r><t><![CDATA[" + flood + "]]></t></r>"},
      {"a flood inside a processing instruction", "<r><?note " + flood + "?><t>t</t></r>"},
      {"markup characters inside attribute values", "<r a=\"x > y\" b='\"t\" a0=1 a1=1 /'><t>t</t></r>"},
      {"a reply in UTF-16", utf16le("<r a=\"1\" b=\"2\"><t>t</t></r>")},
  };
  for (const auto& [what, document] : read) {
    std::string why;
    auto xml = OutsideXml::read(document, {}, &why);
    EXPECT_TRUE(xml) << what << ": " << why;
  }
  auto attributes = OutsideXml::read("<r" + floods::attributes(1000) + "/>");
  ASSERT_TRUE(attributes) << "a thousand attributes are within the bound";
  EXPECT_EQ(attributes->attribute(attributes->root(), "a999"), "1");
}

TEST(OutsideMarkupBounds, PageTextIsRefusedInWordsPastTheBoundsAndReadWithinThem) {
  const std::pair<std::string, const char*> refused[] = {
      {floods::page(floods::attributes(50000)), "more than 1024 attributes"},
      {"<html><body>" + heavyElements(60, 1000) + "</body></html>", "steps a byte"},
  };
  for (const auto& [page, words] : refused) {
    EXPECT_NE(markupPastBounds(page, Markup::Html).value_or("").find(words), std::string::npos);
    HtmlText text = HtmlText::extract(page);
    EXPECT_EQ(text.text, "");
    EXPECT_EQ(text.title, "");
  }
  // A script's text is no markup to the parsers, however it reads.
  std::string script = "<script>if (a <b" + floods::attributes(5000) + ") go();</script>";
  HtmlText page = HtmlText::extract("<html><head><title>Harbour</title></head><body" + floods::attributes(300) +
                                    "><p>The boats leave every hour.</p>" + script + "<p>After the script</p></body></html>");
  EXPECT_EQ(page.title, "Harbour");
  EXPECT_EQ(page.text, "The boats leave every hour.\nAfter the script");
  // It ends where each parser ends it, and an end tag's attributes count
  // (the layout engine's parser checks them one against another).
  EXPECT_TRUE(markupPastBounds("<script>x</script <b" + floods::attributes(5000) + ">", Markup::Html));
  EXPECT_TRUE(markupPastBounds("<p>x</p" + floods::attributes(5000) + ">", Markup::Html));
}

// Markup before the flood that a parser reads one way and a reckoning of
// its own could read another: a quote alone in a comment or a processing
// instruction of the document type, a comment ended the ways only some
// parsers end one. Each parser's reading is followed, so the flood after it
// is refused however it is hidden.
TEST(OutsideMarkupBounds, FloodsBehindCommentsAndDocumentTypesAreRefusedAsEachParserReadsThem) {
  const std::string flood = floods::attributes(50000);
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  for (const char* doctype : {"<!DOCTYPE rss [<!-- it's -->]>", "<!DOCTYPE rss [<?note ' ?>]>",
                              "<!DOCTYPE rss [<!-- \" -->]>",
                              "<!DOCTYPE rss SYSTEM \"rss.dtd\" [<!ELEMENT rss ANY><!-- ' -->\n]>"}) {
    SCOPED_TRACE(doctype);
    std::string feed = floods::feed(flood);
    feed.insert(declaration.size(), doctype);
    std::string why;
    EXPECT_FALSE(OutsideXml::read(feed, {}, &why));
    EXPECT_NE(why.find("more than 1024 attributes"), std::string::npos) << why;
    // A document type like it, with no flood after it, is read.
    std::string plain = floods::feed("");
    plain.insert(declaration.size(), doctype);
    EXPECT_TRUE(OutsideXml::read(plain, {}, &why)) << why;
  }
  for (const char* comment : {"<!-- closed the old way --!>", "<!-->", "<!--->", "<!-- it's -->"}) {
    SCOPED_TRACE(comment);
    const std::string page = comment + floods::page(flood);
    EXPECT_NE(markupPastBounds(page, Markup::Html).value_or("").find("more than 1024 attributes"), std::string::npos);
    EXPECT_EQ(HtmlText::extract(page).title, "");
    EXPECT_FALSE(markupPastBounds(comment + floods::page(floods::attributes(20)), Markup::Html));
  }
}

}  // namespace
}  // namespace platform

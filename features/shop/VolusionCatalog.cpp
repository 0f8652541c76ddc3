/*
 * Turns a store's product export into category and product lists with libxml2. A loader sends the
 * request, gathers the reply in receivedData and hands it to the parse queue, whose blocks post
 * their result back to the main run loop. VolusionCategory leaves the prepared text and its store
 * key in the tab's ShopState, where VolusionProducts takes it up instead of downloading again
 * while the key still matches. Finished lists go into a process-wide cache that the parse blocks
 * themselves don't touch. A loader holds a shared_ptr to itself during asynchronous work, so it
 * must already be owned by one when a load starts.
 */
#include "features/shop/VolusionCatalog.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <set>

#include "features/shop/ShopState.h"
#include "features/shop/StoreHost.h"
#include "features/shop/Utils.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/services/web/MarkupBounds.h"

namespace zv {

namespace {

// The lists built for each store ("Domain\nApikey"), for the process.
struct VolusionLists {
  // The presence of a key is what counts as a kept list, so an empty list is also answered from
  // here.
  std::map<std::string, std::vector<Product>> all;
  std::map<std::string, std::vector<Product>> featured;
};
VolusionLists& volusionLists() {
  // Built on first use and without a lock of its own, which is why parse results are posted to the
  // main run loop before they are stored.
  static VolusionLists lists;
  return lists;
}

std::shared_ptr<platform::OperationQueue> volusionParseQueue() {
  static auto queue = [] {
    auto q = std::make_shared<platform::OperationQueue>();
    // One operation at a time, so this queue holds at most one export's document tree in memory.
    q->setMaxConcurrentOperationCount(1);
    return q;
  }();
  return queue;
}

// Looks at direct child elements only and returns the first match. A null parent is accepted so
// that lookups can be nested: for a product without Categories, null passes through the Category
// lookup to volusionText, which gives nullopt.
xmlNode* firstVolusionChild(xmlNode* parent, const char* name) {
  if (!parent) return nullptr;
  for (xmlNode* child = parent->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0)
      return child;
  return nullptr;
}

// Keeps an absent element (nullopt) apart from an empty one (""), which categories() relies on.
// The content is a copy allocated by libxml2, so it has to go back through xmlFree.
std::optional<std::string> volusionText(xmlNode* element) {
  if (!element) return std::nullopt;
  xmlChar* content = xmlNodeGetContent(element);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// A declaration of an entity, which no export uses: its references would be
// expanded whenever an element's text is read, so a few nested ones in a
// kilobyte could grow to gigabytes. The document is refused at once.
void refuseVolusionEntity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  // _private points at a flag local to readVolusionExport, set there before the first piece is
  // fed. Through it the caller discards the document whatever state the stopped parser is left in.
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  *static_cast<bool*>(parser->_private) = true;
  xmlStopParser(parser);
}

// Attributes declared in the document type: their defaults would be added
// to every element, past the count of attributes made before the parse.
void refuseVolusionAttributes(void* context, const xmlChar*, const xmlChar*, int, int, const xmlChar*,
                              xmlEnumerationPtr tree) {
  // libxml2 hands the enumeration over to this handler, so it would leak if it were not freed
  // here.
  if (tree) xmlFreeEnumeration(tree);
  refuseVolusionEntity(context, nullptr, 0, nullptr, nullptr, nullptr);
}

// The export as a document, or null when it is no well-formed XML, declares
// entities or attributes, is past the markup's bounds (MarkupBounds.h), is
// larger than kMaxExportBytes or takes longer than kParseTime. Fed in
// pieces, so that the time is looked at as the parse goes; a piece is
// bounded in time only by the markup's bounds.
xmlDocPtr readVolusionExport(const std::string& text) {
  if (text.empty() || text.size() > VolusionExport::kMaxExportBytes) return nullptr;
  if (auto past = platform::markupPastBounds(text, platform::Markup::Xml)) {
    platform::logWarning("store export refused: " + *past);
    return nullptr;
  }
  xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, "export.xml");
  if (!parser) return nullptr;
  xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  bool declaresEntities = false;
  parser->_private = &declaresEntities;
  // Only these two handlers are replaced; the default ones still build the tree in myDoc.
  parser->sax->entityDecl = refuseVolusionEntity;
  parser->sax->attributeDecl = refuseVolusionAttributes;
  const auto deadline = std::chrono::steady_clock::now() + VolusionExport::kParseTime;
  constexpr std::size_t kPiece = 256 * 1024;
  bool inTime = true;
  // The clock is read before each piece. A text of 600000 bytes goes in as 262144, 262144 and
  // 75712 bytes, and the loop ends early once the text proves malformed or is refused.
  for (std::size_t at = 0; at < text.size() && parser->wellFormed && !declaresEntities; at += kPiece) {
    if (std::chrono::steady_clock::now() > deadline) {
      inTime = false;
      break;
    }
    xmlParseChunk(parser, text.data() + at, static_cast<int>(std::min(kPiece, text.size() - at)), 0);
  }
  // The closing call with no bytes tells the parser that the input has ended. Only then does a
  // document cut off in the middle show up as malformed, so wellFormed is not final before it.
  if (inTime && parser->wellFormed && !declaresEntities) xmlParseChunk(parser, nullptr, 0, 1);
  const bool accepted = inTime && parser->wellFormed && !declaresEntities;
  // Freeing the parser context does not free its document, so the tree is taken out first. The
  // caller owns what is returned and must call xmlFreeDoc; a partial tree of a rejected text is
  // freed here.
  xmlDocPtr doc = parser->myDoc;
  parser->myDoc = nullptr;
  xmlFreeParserCtxt(parser);
  if (!accepted && doc) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  return doc;
}

// Calls each with every Product element of the export's root.
template <class Each>
void eachVolusionProduct(const std::string& text, Each each) {
  // The nodes live only until xmlFreeDoc below, so the callback must copy what it keeps, as
  // volusionText does. A rejected export leads to no calls at all, which is how the list functions
  // come to return empty lists.
  xmlDocPtr doc = readVolusionExport(text);
  if (!doc) return;
  if (xmlNode* root = xmlDocGetRootElement(doc))
    for (xmlNode* child = root->children; child; child = child->next)
      if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>("Product")) == 0)
        each(child);
  xmlFreeDoc(doc);
}

// Only a product's first Category counts, both for the category list and for the product's catId,
// so the two stay in step.
xmlNode* firstVolusionCategory(xmlNode* product) {
  return firstVolusionChild(firstVolusionChild(product, "Categories"), "Category");
}

// Says whether the text at the "&" is a complete reference to a character XML permits. "&#39;"
// passes with value 39; "&#;" fails for want of digits, "&#39" for want of the semicolon, and
// "&#x1F;" because 31 is a control character outside the permitted ranges.
bool isVolusionCharacterReference(const std::string& text, std::size_t at) {
  // at: the "&" of "&#"; a reference is "&#" digits ";" or "&#x" hex digits ";".
  std::size_t i = at + 2;
  bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  std::size_t digits = 0;
  unsigned long value = 0;
  while (i < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[i]))
                                 : std::isdigit(static_cast<unsigned char>(text[i])))) {
    // Adding stops once the value is past the highest code point, so a long run of digits cannot
    // overflow and wrap into a valid one. For "99999999999" the value stays at 9999999 while the
    // remaining digits are still consumed.
    if (value <= 0x10FFFF)
      value = value * (hex ? 16 : 10) +
              static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(text[i]))
                                             ? text[i] - '0'
                                             : std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10);
    ++i;
    ++digits;
  }
  if (digits == 0 || i >= text.size() || text[i] != ';') return false;
  // Only characters XML allows.
  return value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
         (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
}

}  // namespace

std::optional<std::string> VolusionExport::address(long long tabId, const std::string& ediName) {
  auto store = ShopState::forTab(tabId).firstStore().value_or(Store{});
  auto base = StoreHost::httpsBase(store.Domain);
  if (!base) return std::nullopt;
  // The values are percent-encoded because a "&" or "=" inside one would otherwise be read as the
  // start of another query parameter.
  return *base + "/net/WebService.aspx?Login=" + platform::percentEncodeQueryComponent(store.Apikey) +
         "&EncryptedPassword=" + platform::percentEncodeQueryComponent(store.Apisecret) +
         "&EDI_Name=" + platform::percentEncodeQueryComponent(ediName);
}

// A malformed character reference would make the whole document ill-formed and lose every product,
// so its "&#" is blanked and the rest kept: "Tea&#;Co" becomes "Tea ;Co", while "&#39;" is left
// alone. The result is never longer than the input, so the one reserve is enough.
std::string VolusionExport::prepare(const platform::Data& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '&' && i + 1 < bytes.size() && bytes[i + 1] == '#' && !isVolusionCharacterReference(bytes, i)) {
      text += ' ';
      // Together with the loop's own step this passes over the "#" as well, so two characters
      // become one space.
      ++i;
      continue;
    }
    text += bytes[i];
  }
  return text;
}

std::vector<Category> VolusionExport::categories(const std::string& text) {
  std::vector<Category> result;
  std::set<std::string> seen;
  eachVolusionProduct(text, [&](xmlNode* product) {
    xmlNode* category = firstVolusionCategory(product);
    if (!category) return;
    Category c;
    auto name = volusionText(firstVolusionChild(category, "CategoryName"));
    c.catName = name.value_or("");
    c.catId = volusionText(firstVolusionChild(category, "CategoryID")).value_or("");
    if (c.catName == "<null>") return;
    // Duplicates are judged by name and the first one's id wins: Tea/3, Mugs/5, Tea/9 gives Tea/3
    // and Mugs/5. A category with no CategoryName element skips this test and is kept with an
    // empty name.
    if (name && !seen.insert(c.catName).second) return;
    result.push_back(std::move(c));
  });
  return result;
}

// One entry per Product element in document order, with no removal of duplicates. Missing text
// elements become empty strings, while a missing price or photo leaves the field as Product
// constructs it.
std::vector<Product> VolusionExport::products(const std::string& text) {
  std::vector<Product> result;
  eachVolusionProduct(text, [&](xmlNode* product) {
    Product p;
    p.Name = volusionText(firstVolusionChild(product, "ProductName")).value_or("");
    p.Id = volusionText(firstVolusionChild(product, "ProductCode")).value_or("");
    p.Description = volusionText(firstVolusionChild(product, "ProductDescription")).value_or("");
    if (auto price = volusionText(firstVolusionChild(product, "ProductPrice"))) p.Price = shopPriceText(*price);
    if (auto photo = volusionText(firstVolusionChild(product, "PhotoURL"))) p.Image = *photo + ".jpg";
    p.catId = volusionText(firstVolusionChild(firstVolusionCategory(product), "CategoryID")).value_or("");
    result.push_back(std::move(p));
  });
  return result;
}

// Fills in only Id and Image; the other fields keep their defaults, so these entries can't stand
// in for those of products().
std::vector<Product> VolusionExport::featured(const std::string& text) {
  std::vector<Product> result;
  eachVolusionProduct(text, [&](xmlNode* product) {
    Product p;
    p.Id = volusionText(firstVolusionChild(product, "ProductCode")).value_or("");
    if (auto photo = volusionText(firstVolusionChild(product, "PhotoURL"))) p.Image = *photo + ".jpg";
    result.push_back(std::move(p));
  });
  return result;
}

// The line break keeps the two parts apart: without it, "ab" with "c" and "a" with "bc" would
// share one key.
std::string VolusionExport::storeKey(long long tabId) {
  auto store = ShopState::forTab(tabId).firstStore().value_or(Store{});
  return store.Domain + "\n" + store.Apikey;
}

// Empties both maps but leaves the export text in ShopState, so the next product load may still be
// built without a download.
void VolusionExport::reset() { volusionLists() = VolusionLists(); }

// The export's request: the store's own host, a size cap and an overall
// deadline however steadily its bytes trickle.
std::optional<platform::UrlRequest> VolusionExport::request(long long tabId, const std::string& ediName) {
  // The qualification is needed because the new local already hides the member function inside its
  // own initialiser.
  auto address = VolusionExport::address(tabId, ediName);
  if (!address) return std::nullopt;
  platform::UrlRequest request;
  request.url = *address;
  request.maxBodyBytes = kMaxExportBytes;
  request.deadline = kDeadline;
  return request;
}

// --- categories

void VolusionCategory::getVolusionCategories() {
  // The connection is given only a weak reference, so this self-reference keeps the loader alive
  // if its owner lets go; finish() and fail() release it.
  keepAlive_ = shared_from_this();
  receivedData.clear();
  // Taken at the start, so the result is filed under the store that was asked even if the tab's
  // record changes during the download.
  storeKey_ = VolusionExport::storeKey(tab_id);
  auto request = VolusionExport::request(tab_id, "Generic/all_Products");
  if (!request) {
    std::weak_ptr<VolusionCategory> weak = weak_from_this();
    // The failure is posted, not called directly, so the delegate does not hear of it before this
    // method has returned.
    platform::RunLoop::main().post([weak] {
      if (auto self = weak.lock()) self->fail();
    });
    return;
  }
  connection_ = platform::UrlConnection::start(std::move(*request), weak_from_this());
}

void VolusionCategory::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse&) {}

void VolusionCategory::didReceiveData(platform::UrlConnection&, const platform::Data& data) {
  receivedData += data;
  // The fraction is measured against a fixed nominal size, not the reply's own length: 4661291
  // bytes show as one half.
  if (progressView) progressView->setProgress(static_cast<double>(receivedData.size()) / VolusionExport::kFullExportBytes);
}

void VolusionCategory::didFinishLoading(platform::UrlConnection&) {
  connection_.reset();
  // The bytes are moved into shared, constant storage, so copying the block doesn't copy
  // megabytes; the clear then puts the moved-from buffer into a known empty state.
  auto bytes = std::make_shared<const platform::Data>(std::move(receivedData));
  receivedData.clear();
  // A large export takes a while to read: the main thread only gets the result.
  std::weak_ptr<VolusionCategory> weak = weak_from_this();
  volusionParseQueue()->addOperationWithBlock([weak, bytes] {
    // The prepared text travels back with the categories, so a later product load can parse it
    // without preparing it again.
    auto text = std::make_shared<std::string>(VolusionExport::prepare(*bytes));
    auto categories = std::make_shared<std::vector<Category>>(VolusionExport::categories(*text));
    platform::RunLoop::main().post([weak, text, categories] {
      if (auto self = weak.lock()) self->finish(std::move(*text), *categories);
    });
  });
}

void VolusionCategory::finish(std::string text, const std::vector<Category>& categories) {
  // Moved into a local so that the loader survives to the end of this method, even if the delegate
  // drops the last other reference to it.
  auto keep = std::move(keepAlive_);
  auto& state = ShopState::forTab(tab_id);
  state.volusion_Products = std::move(text);
  // Text and key must be set together: getVolusionProducts uses the text only when this key equals
  // its own.
  state.volusionStoreKey = storeKey_;
  // A fresh export: the store's lists are built from it anew.
  volusionLists().all.erase(storeKey_);
  volusionLists().featured.erase(storeKey_);
  // An empty result raises the alert but still ends in getVolusionInfoDidFinish with an empty
  // list. An export that could not be parsed takes this path too, not the one through fail().
  if (categories.empty())
    Utils::ShowErrorDialogWithErrorMsg("Sorry, there's no data found about any product", "Alert!", nullptr, "Ok",
                                       std::nullopt);
  if (auto d = delegate.lock()) d->getVolusionInfoDidFinish(categories);
}

void VolusionCategory::didFailWithError(platform::UrlConnection&, const platform::Error&) { fail(); }

void VolusionCategory::fail() {
  // Holds the loader until the delegate has been told, since clearing keepAlive_ may give up the
  // last reference.
  auto keep = std::move(keepAlive_);
  connection_.reset();
  receivedData.clear();
  Utils::ShowErrorDialogWithErrorMsg("There was an error getting Categories please try again.", "Error:", nullptr, "Ok",
                                     std::nullopt);
  if (auto d = delegate.lock()) d->getVolusionInfoDidFail();
}

// --- products

void VolusionProducts::getVolusionProducts() {
  // Tries the kept list, then the export text kept in ShopState, then a download. A kept list
  // reaches the delegate before this method returns; the other two answer later from the main run
  // loop.
  flag = 1;
  storeKey_ = VolusionExport::storeKey(tab_id);
  auto& lists = volusionLists();
  if (auto it = lists.all.find(storeKey_); it != lists.all.end()) {
    if (auto d = delegate.lock()) d->getVolusionInfoDidFinish(it->second);
    return;
  }
  const auto& state = ShopState::forTab(tab_id);
  if (!state.volusion_Products.empty() && state.volusionStoreKey == storeKey_) {
    // This path does not go through request(), so it has to take the self-reference itself before
    // the work is queued.
    keepAlive_ = shared_from_this();
    // The text is copied for the parse block, so a newer export may replace the one in ShopState
    // meanwhile. It was prepared before it was stored, hence false.
    build(std::make_shared<const std::string>(state.volusion_Products), false, 1);
    return;
  }
  request("Generic/all_Products");
}

// Has just two sources, the kept list and a download, because the text in ShopState is the export
// of all products and is not used for the featured ones.
void VolusionProducts::getVolusionFeaturedproducts() {
  flag = 2;
  storeKey_ = VolusionExport::storeKey(tab_id);
  auto& lists = volusionLists();
  if (auto it = lists.featured.find(storeKey_); it != lists.featured.end()) {
    if (auto d = delegate.lock()) d->getVolusionDidFinishforFeatured(it->second);
    return;
  }
  request("Generic/featured_Products");
}

void VolusionProducts::request(const std::string& ediName) {
  keepAlive_ = shared_from_this();
  receivedData.clear();
  auto request = VolusionExport::request(tab_id, ediName);
  if (!request) {
    std::weak_ptr<VolusionProducts> weak = weak_from_this();
    platform::RunLoop::main().post([weak] {
      if (auto self = weak.lock()) self->fail();
    });
    return;
  }
  connection_ = platform::UrlConnection::start(std::move(*request), weak_from_this());
}

// The mode is passed by value, so the block reads the text as the list it was queued for even if
// flag changes meanwhile. The caller must have set keepAlive_, as the block holds only a weak
// reference.
void VolusionProducts::build(std::shared_ptr<const std::string> text, bool unprepared, int mode) {
  std::weak_ptr<VolusionProducts> weak = weak_from_this();
  volusionParseQueue()->addOperationWithBlock([weak, text, unprepared, mode] {
    const std::string prepared = unprepared ? VolusionExport::prepare(*text) : std::string();
    // Text that is already prepared is used in place through the reference, which saves a copy of
    // the whole export.
    const std::string& source = unprepared ? prepared : *text;
    auto parsed = std::make_shared<const std::vector<Product>>(mode == 1 ? VolusionExport::products(source)
                                                                         : VolusionExport::featured(source));
    platform::RunLoop::main().post([weak, parsed, mode] {
      auto self = weak.lock();
      if (!self) return;
      auto keep = std::move(self->keepAlive_);
      if (mode == 1) {
        // If flag has changed since the work was queued, this list is neither kept nor delivered.
        if (self->flag != 1) return;
        volusionLists().all[self->storeKey_] = *parsed;
        if (auto d = self->delegate.lock()) d->getVolusionInfoDidFinish(*parsed);
      } else {
        volusionLists().featured[self->storeKey_] = *parsed;
        if (auto d = self->delegate.lock()) d->getVolusionDidFinishforFeatured(*parsed);
      }
    });
  });
}

// Parses on the calling thread, unlike build(), and expects prepared text. It does nothing further
// unless flag is 1, and files the list under the key set by the last get call.
void VolusionProducts::loadVolusionProducts(const std::string& text) {
  auto products = VolusionExport::products(text);
  if (flag != 1) return;
  volusionLists().all[storeKey_] = products;
  if (auto d = delegate.lock()) d->getVolusionInfoDidFinish(products);
}

// The counterpart for featured products, also on the calling thread, but it stores and delivers
// whatever flag says.
void VolusionProducts::loadVolusionFeaturedProducts(const std::string& text) {
  auto products = VolusionExport::featured(text);
  volusionLists().featured[storeKey_] = products;
  if (auto d = delegate.lock()) d->getVolusionDidFinishforFeatured(products);
}

void VolusionProducts::didReceiveData(platform::UrlConnection&, const platform::Data& data) { receivedData += data; }

void VolusionProducts::didFinishLoading(platform::UrlConnection&) {
  connection_.reset();
  auto bytes = std::make_shared<const std::string>(std::move(receivedData));
  receivedData.clear();
  // flag decides both how the reply is read and which delegate method gets it. With another value
  // there is nothing to build, so only the self-reference is released.
  if (flag == 1 || flag == 2) {
    build(bytes, true, flag);
    return;
  }
  keepAlive_.reset();
}

void VolusionProducts::didFailWithError(platform::UrlConnection&, const platform::Error&) { fail(); }

// Serves both kinds of list, so the delegate gets the same getVolusionInfoDidFail for a featured
// load as for a full one.
void VolusionProducts::fail() {
  auto keep = std::move(keepAlive_);
  connection_.reset();
  receivedData.clear();
  Utils::ShowErrorDialogWithErrorMsg("There was an error getting Products please try again.", "Error:", nullptr, "Ok",
                                     std::nullopt);
  if (auto d = delegate.lock()) d->getVolusionInfoDidFail();
}

}  // namespace zv

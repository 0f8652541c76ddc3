/*
 * Reads XML bytes into a tree that OutsideXml owns, and takes names, text and attributes out of
 * it. Before libxml2 starts, read applies the size limit and markupPastBounds. During the parse,
 * callbacks share one OutsideXmlParse through the parser's _private pointer: they count each
 * element, or note a forbidden declaration, and stop the parser themselves. Afterwards read turns
 * those notes into a refusal, or hands over the tree with the list of elements a fault left open.
 * The field readers then walk the tree and remember whether a value had to be cut.
 */
#include "platform/services/web/OutsideXml.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/services/web/MarkupBounds.h"

namespace platform {

namespace {

struct OutsideXmlParse {
  bool declaresEntity = false;
  bool declaresAttributeDefaults = false;
  // The parser's own count of what each element carries, against the
  // markup's bounds: an element past them is never built.
  MarkupBounds bounds;
  double budget = 0;
  double work = 0;
  // One entry for each element now open, holding the number of namespaces it declared; inScope is
  // their sum.
  std::vector<int> scopes;
  int inScope = 0;
  std::optional<std::string> pastBounds;
};

void countedStartElement(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                         int namespaces, const xmlChar** declared, int attributes, int defaulted,
                         const xmlChar** values) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  auto* parse = static_cast<OutsideXmlParse*>(parser->_private);
  const MarkupBounds& b = parse->bounds;
  const double a = attributes + namespaces;
  // The element's own declarations count as in scope for itself. With 2 attributes and 1
  // declaration inside 3 outer ones, a is 3 and scope is 4, so the work grows by 1 + 4 + 3 * (3 +
  // 4) = 26.
  const double scope = parse->inScope + namespaces;
  if (namespaces > b.maxNamespaces) {
    parse->pastBounds = "an element declares more than " + std::to_string(b.maxNamespaces) + " namespaces";
  } else if (a > b.maxAttributes) {
    parse->pastBounds = "an element carries more than " + std::to_string(b.maxAttributes) + " attributes";
  } else if (scope > b.maxNamespacesInScope) {
    // Nesting is what reaches this limit: four open elements of 250 declarations make 1000, and a
    // fifth would make 1250.
    parse->pastBounds = "more than " + std::to_string(b.maxNamespacesInScope) + " namespaces are declared at once";
  } else if ((parse->work += 1 + scope + a * (a + scope)) > parse->budget) {
    parse->pastBounds = "its markup would cost the parser more than " +
                        std::to_string(static_cast<int>(b.maxWorkPerByte)) + " steps a byte";
  }
  if (parse->pastBounds) {
    xmlStopParser(parser);
    return;
  }
  // Pushed even when the count is zero, so that each end tag pops the entry of its own element. A
  // refused element has returned above and is neither pushed nor built.
  parse->scopes.push_back(namespaces);
  parse->inScope += namespaces;
  xmlSAX2StartElementNs(context, localname, prefix, uri, namespaces, declared, attributes, defaulted, values);
}

void countedEndElement(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
  auto* parse = static_cast<OutsideXmlParse*>(static_cast<xmlParserCtxtPtr>(context)->_private);
  // An end tag takes back what its start tag added, so siblings do not pile up. The check matters
  // because pop_back on an empty vector is undefined.
  if (!parse->scopes.empty()) {
    parse->inScope -= parse->scopes.back();
    parse->scopes.pop_back();
  }
  xmlSAX2EndElementNs(context, localname, prefix, uri);
}

void refuseOutsideEntity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  // Stands in place of libxml2's own handler, so the entity is never recorded; the flag tells read
  // why the parse stopped.
  static_cast<OutsideXmlParse*>(parser->_private)->declaresEntity = true;
  xmlStopParser(parser);
}

void refuseAttributeDefaults(void* context, const xmlChar*, const xmlChar*, int, int, const xmlChar*,
                             xmlEnumerationPtr tree) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  static_cast<OutsideXmlParse*>(parser->_private)->declaresAttributeDefaults = true;
  // The handler owns the enumeration list it is given, as libxml2's own does, so it has to be
  // freed here.
  if (tree) xmlFreeEnumeration(tree);
  xmlStopParser(parser);
}

std::optional<OutsideXml> refused(std::string why, std::string* refusal) {
  logWarning("outside XML refused: " + why);
  if (refusal) *refusal = std::move(why);
  return std::nullopt;
}

// Whether the document says its encoding: a byte order mark, or an XML
// declaration naming one.
bool declaresEncoding(std::string_view bytes) {
  if (bytes.size() >= 2 && ((bytes[0] == '\xFE' && bytes[1] == '\xFF') || (bytes[0] == '\xFF' && bytes[1] == '\xFE')))
    return true;
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return true;
  if (bytes.rfind("<?xml", 0) != 0) return false;
  // Only the declaration itself is searched, so the word "encoding" further down does not count.
  // Without a "?>" the end is npos and the search covers all the bytes.
  auto end = bytes.find("?>");
  return bytes.substr(0, end).find("encoding") != std::string_view::npos;
}

// Appends at most room bytes of text, cut on a UTF-8 character's boundary;
// false once it had to cut.
bool appendBounded(std::string& out, const char* text, std::size_t maxBytes) {
  std::size_t length = std::strlen(text);
  // out must not already be longer than maxBytes, or this subtraction would wrap. Both callers
  // start from an empty string. With 8 bytes in out and a bound of 10, "abcd" adds "ab" and
  // returns false.
  std::size_t room = maxBytes - out.size();
  if (length <= room) {
    out.append(text, length);
    return true;
  }
  out += utf8Prefix(std::string_view(text, length), room);
  return false;
}

// libxml2 goes on handing text to the element open at a fatal fault; the
// parse ends there instead, so what was read before it stays as it was.
void stopAtFault(void* context, xmlErrorPtr error) {
  // Warnings and recoverable errors let the parse go on.
  if (error && error->level == XML_ERR_FATAL) xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

}  // namespace

std::optional<OutsideXml> OutsideXml::read(std::string_view bytes, OutsideXmlOptions options, std::string* refusal) {
  if (bytes.empty()) return refused("it is empty", refusal);
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return refused("it is larger than the parser takes", refusal);
  if (auto past = markupPastBounds(bytes, Markup::Xml)) return refused(*past, refusal);
  xmlParserCtxtPtr parser = xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
  if (!parser) return refused("the parser could not start", refusal);
  OutsideXmlParse state;
  state.budget = state.bounds.maxWorkPerByte * static_cast<double>(bytes.size()) + state.bounds.workAllowance;
  parser->_private = &state;
  parser->sax->startElementNs = countedStartElement;
  parser->sax->endElementNs = countedEndElement;
  parser->sax->entityDecl = refuseOutsideEntity;
  parser->sax->attributeDecl = refuseAttributeDefaults;
  // No XML_PARSE_NOENT (references stay references), no XML_PARSE_DTDLOAD,
  // no XML_PARSE_HUGE: libxml2's own limits on depth and name length hold.
  // No XML_PARSE_RECOVER either: after a fault nothing more is built.
  xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
  parser->sax->serror = stopAtFault;
  // The switch must come before parsing starts. Bytes that are valid UTF-8, or that state an
  // encoding, are left to the parser's own detection, even with the option on.
  if (options.undeclaredEightBitAsWindows1252 && !declaresEncoding(bytes) && !isUtf8(bytes))
    if (xmlCharEncodingHandlerPtr windows1252 = xmlFindCharEncodingHandler("windows-1252"))
      xmlSwitchToEncoding(parser, windows1252);
  xmlParseDocument(parser);
  xmlDocPtr doc = parser->myDoc;
  // From here the tree belongs to this function, so each refusal below has to free it.
  parser->myDoc = nullptr;
  const bool wellFormed = parser->wellFormed != 0;
  // The elements still open when the fault stopped the parse.
  std::vector<const xmlNode*> open;
  // parser->node is the innermost open element, and the walk goes up until it meets the document
  // node. It has to be read before the context is freed; the nodes themselves belong to the tree
  // and outlive it.
  if (!wellFormed)
    for (const xmlNode* at = parser->node; at && at->type == XML_ELEMENT_NODE; at = at->parent) open.push_back(at);
  xmlFreeParserCtxt(parser);
  // Tested before the other reasons, so the refusal names the bound that was passed, and
  // keepBeforeFault cannot save the partial tree.
  if (state.pastBounds) {
    if (doc) xmlFreeDoc(doc);
    return refused(*state.pastBounds, refusal);
  }
  // The first reason that holds is the one reported. Only the last can be waived by
  // keepBeforeFault; a declared entity or attribute, or a missing root, refuses the document
  // regardless.
  const char* why = state.declaresEntity              ? "it declares an entity"
                    : state.declaresAttributeDefaults ? "it declares attributes in its document type"
                    : !doc || !xmlDocGetRootElement(doc) ? "it is no XML document"
                    : !wellFormed && !options.keepBeforeFault ? "it is not well-formed XML"
                                                               : nullptr;
  if (why) {
    if (doc) xmlFreeDoc(doc);
    return refused(why, refusal);
  }
  OutsideXml read;
  // Copies of an OutsideXml share this tree. Node pointers given to callers, and those in
  // openAtFault_, are valid only while one of the copies lives.
  read.doc_ = std::shared_ptr<_xmlDoc>(doc, xmlFreeDoc);
  read.complete_ = wellFormed;
  read.openAtFault_ = std::move(open);
  return read;
}

bool OutsideXml::closedBeforeFault(const _xmlNode* node) const {
  // Compares node addresses, so the node must come from this document's tree. After a complete
  // read the list is empty and the answer is true.
  for (const xmlNode* open : openAtFault_)
    if (open == node) return false;
  return true;
}

_xmlNode* OutsideXml::root() const { return xmlDocGetRootElement(doc_.get()); }

std::string OutsideXml::text(const _xmlNode* node, std::size_t maxBytes) const {
  std::string out;
  if (!node) return out;
  // Document order without recursion: down into children, then along and up.
  const xmlNode* at = node->children;
  // For "<t>a<b>c</b>d</t>" the walk takes "a", goes down for "c", climbs back to b and moves on
  // to "d", giving "acd". Comments and other node kinds add nothing.
  while (at) {
    if ((at->type == XML_TEXT_NODE || at->type == XML_CDATA_SECTION_NODE) && at->content &&
        !appendBounded(out, reinterpret_cast<const char*>(at->content), maxBytes)) {
      // Nothing here resets this flag, so one cut field marks the whole document for anyFieldCut,
      // whichever field is read next.
      cut_ = true;
      return out;
    }
    if (at->type == XML_ELEMENT_NODE && at->children) {
      at = at->children;
      continue;
    }
    while (at && at != node && !at->next) at = at->parent;
    // Arriving back at the starting node ends the walk; going on would take in text from its
    // siblings.
    if (!at || at == node) break;
    at = at->next;
  }
  return out;
}

std::string OutsideXml::attribute(const _xmlNode* node, const char* name, std::size_t maxBytes) const {
  std::string out;
  if (!node || node->type != XML_ELEMENT_NODE) return out;
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    if (std::strcmp(reinterpret_cast<const char*>(a->name), name) != 0) continue;
    // A value may be held in several text nodes, which are joined under one shared bound. The
    // first attribute with a matching name decides the result, even when its value is empty.
    for (const xmlNode* part = a->children; part; part = part->next)
      if (part->type == XML_TEXT_NODE && part->content &&
          !appendBounded(out, reinterpret_cast<const char*>(part->content), maxBytes)) {
        cut_ = true;
        break;
      }
    return out;
  }
  return out;
}

std::string_view OutsideXml::localName(const _xmlNode* node) {
  if (!node || node->type != XML_ELEMENT_NODE || !node->name) return {};
  // The view points into the tree's own memory, so copy it if it must outlive the document.
  return reinterpret_cast<const char*>(node->name);
}

_xmlNode* OutsideXml::child(const _xmlNode* node, std::string_view name) {
  if (!node) return nullptr;
  // Looks at direct children only, not deeper. Text and comments have an empty local name, so they
  // are passed over for any non-empty name.
  for (xmlNode* c = node->children; c; c = c->next)
    if (localName(c) == name) return c;
  return nullptr;
}

}  // namespace platform

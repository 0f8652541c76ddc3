// The one way XML from outside (service replies, feeds, store exports of
// others) is read. Such a document may declare no entity at all: none of the
// services uses one, and a reference is expanded wherever its text is read,
// so a few kilobytes naming one large entity thousands of times grow to
// gigabytes. A document that declares one is refused at the declaration.
// Without them no text can be longer than the document; each field read is
// still bounded, so a megabyte title costs a bounded copy wherever it goes.
// The network, external subsets and external entities are never loaded.
// The parse's time is bounded as its memory is: attributes and namespaces
// per element, namespaces in scope and the parser's work per byte are
// counted before libxml2 sees the document (MarkupBounds.h), and a
// document declaring attributes in its document type (whose defaults
// libxml2 would add to every element, past the count) is refused like one
// declaring an entity.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace platform {

struct OutsideXmlOptions {
  // Keep what was read before a fault in the document (a feed with one
  // stray "&", a reply cut short): the tree as it stood, in which the
  // elements still open at the fault are incomplete (closedBeforeFault).
  // Off: any fault refuses the whole document. A declared entity refuses
  // it either way.
  bool keepBeforeFault = false;
  // A document with no encoding declaration and no byte order mark whose
  // bytes are not UTF-8 is read as windows-1252, as browsers read an
  // undeclared page. Off: such a document is refused.
  bool undeclaredEightBitAsWindows1252 = false;
};

class OutsideXml {
 public:
  // The bound of a field when the reader gives none.
  static constexpr std::size_t kMaxFieldBytes = 64 * 1024;

  // Nothing when the bytes are no XML document, declare an entity or
  // attribute defaults, are past the markup's bounds or are larger than the
  // parser takes; refusal (when given) then says why, in words.
  static std::optional<OutsideXml> read(std::string_view bytes, OutsideXmlOptions options = {},
                                        std::string* refusal = nullptr);

  _xmlNode* root() const;
  // An element's text: its text and CDATA and those of the elements inside,
  // in document order, cut at maxBytes on a character's boundary.
  std::string text(const _xmlNode* node, std::size_t maxBytes = kMaxFieldBytes) const;
  // An attribute's value (by local name), cut the same way; "" when absent.
  std::string attribute(const _xmlNode* node, const char* name, std::size_t maxBytes = kMaxFieldBytes) const;
  // Whether any text or attribute read so far was cut: readers whose fields
  // decide money refuse such a reply rather than act on a cut value.
  bool anyFieldCut() const { return cut_; }

  // Whether the whole document was read (always, unless keepBeforeFault).
  bool complete() const { return complete_; }
  // Whether the element ended before a fault: false for the ones the fault
  // left open (the root among them), whose contents are cut short.
  bool closedBeforeFault(const _xmlNode* node) const;

  // The element's local name, "" for no element.
  static std::string_view localName(const _xmlNode* node);
  // The first child element with this local name, or nullptr.
  static _xmlNode* child(const _xmlNode* node, std::string_view name);

 private:
  std::shared_ptr<_xmlDoc> doc_;
  bool complete_ = true;
  std::vector<const _xmlNode*> openAtFault_;
  mutable bool cut_ = false;
};

}  // namespace platform

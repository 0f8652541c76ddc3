// A web page laid out and painted: litehtml builds the boxes from the HTML
// and CSS (our own user-agent stylesheet first), and our document container
// measures and draws them with Pango and Cairo in points (a CSS pixel is a
// point). The page is as wide as it is laid out; it knows where its links
// are, so a tap can be hit-tested against it. Pictures and style sheets it
// names are asked for through the owner (imageRequests, styleSheetRequests)
// and handed back when they arrive; nothing here touches the network.
// One thread at a time, the one that built it until it is handed to
// another (handOverToThisThread); with thread checks on, a page used on any
// other thread aborts. A long page is built and laid out on a worker, then
// handed to the main thread.
#pragma once
#include <cairo.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

class Image;

class HtmlPage {
 public:
  // baseUrl: the page's address, which relative links, pictures and style
  // sheets resolve against (a <base> element in the page overrides it).
  // styleSheets: sheets already fetched, by resolved address. viewport: the
  // size the page will be laid out at, when known, so that its media
  // queries are weighed for it from the start (a page styled for another
  // width is styled again at its first layout).
  HtmlPage(const std::string& html, const std::string& baseUrl,
           const std::map<std::string, std::string>& styleSheets = {}, Size viewport = {});
  ~HtmlPage();
  HtmlPage(const HtmlPage&) = delete;
  HtmlPage& operator=(const HtmlPage&) = delete;

  // The calling thread takes the page over from the one that used it, which
  // must use it no more (the page was passed through a post). Its fonts
  // measure with this thread's word tables from then on.
  void handOverToThisThread();
  // The thread that built the page, and the one that last laid it out.
  std::thread::id builtOn() const;
  std::thread::id laidOutOn() const;

  // Lays the page out width points wide (viewportHeight: what shows at once,
  // for viewport units and media queries). Cheap when nothing changed.
  void layout(double width, double viewportHeight);
  double width() const { return width_; }
  double height() const { return height_; }

  // Paints the part of the page inside visible (page coordinates) with cr's
  // origin at the page's top left; only boxes crossing visible are drawn.
  void paint(cairo_t* cr, const Rect& visible);
  // Text runs the last paint drew, for measuring what a repaint costs.
  int lastPaintTextRuns() const;

  // What a form's submit control sends: the form's action and method and
  // its fields (hidden and text inputs with a name), in page order.
  struct FormSubmission {
    std::string action;  // as written
    std::string method;  // "GET" or "POST"
    std::vector<std::pair<std::string, std::string>> fields;
  };
  struct Link {
    std::string href;  // as written
    std::string text;  // what it shows, blanks collapsed
    // Set for a form's image or submit button (text: its alt text or value).
    std::optional<FormSubmission> form;
  };
  // The link under a page point, if any.
  std::optional<Link> linkAt(Point point) const;
  // Where the first link showing text (or, failing that, pointing at it as
  // written) sits, in page coordinates: its first line's box.
  std::optional<Rect> linkRect(const std::string& textOrHref) const;

  // The address links resolve against: the page's, or its <base>.
  std::string baseUrl() const;

  // Resolved http(s), file: and data: addresses of the pictures the page
  // asked for since the last call; each is asked for once.
  std::vector<std::string> takeImageRequests();
  // A picture arrived (nullptr: it failed for good); the page lays out
  // again at the next layout call if its size mattered.
  void setImage(const std::string& url, std::shared_ptr<Image> image);
  // Part of the page was left out to keep it within what a page may cost
  // (its size, its nesting, its styles' work); the page then starts with
  // this note.
  bool wasCut() const;
  static constexpr const char* kCutNote =
      "This page is too large or too complex to show whole: part of it is left out.";
  // Bytes of decoded pixels the page's pictures hold.
  std::size_t pictureBytes() const;
  // Style sheets the page links or imports that were not among those given.
  const std::set<std::string>& styleSheetRequests() const;

  // Pages made while set are built of the layout engine's own elements
  // alone, without what ours remember while styling, to compare the two.
  static bool plainElementsForTesting;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  double width_ = 0;
  double height_ = 0;
};

}  // namespace platform

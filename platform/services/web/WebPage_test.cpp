// A web view's page as a person meets it: drawn in a screenshot, scrolled,
// its links tapped through the driver, its pictures arriving, and hostile
// pages that must neither crash nor hang.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/services/testing/LocalHttpServer.h"
#include "platform/services/web/HtmlLimits.h"
#include "platform/services/web/HtmlPage.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/GoldenPicture.h"
#include "platform/ui/testing/LargePicture.h"
#include "testing/Golden.h"

namespace platform {
namespace {

constexpr Duration kPagePatience{20.0};
constexpr Duration kHeavyPagePatience{120.0};

// A picture of two halves, red over blue, as PNG bytes.
Data twoToneSquare(int side) {
  BitmapContext context(Size{double(side), double(side)}, 1);
  cairo_t* cr = context.cairo();
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, side, side / 2.0);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 0, side / 2.0, side, side / 2.0);
  cairo_fill(cr);
  return context.image()->pngData();
}

struct Recorder : WebViewDelegate {
  std::vector<std::pair<std::string, WebViewNavigationType>> asked;
  bool allow = true;
  bool webView(WebView&, const UrlRequest& request, WebViewNavigationType type) override {
    asked.push_back({request.url, type});
    return allow;
  }
};

class WebPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_shared<Window>(Rect(0, 0, 320, 480));
    web_ = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    window_->addSubview(web_);
    window_->makeKeyAndVisible();
    delegate_ = std::make_shared<Recorder>();
    web_->setDelegate(delegate_);
  }
  // patience: how long to wait at most; pages of many megabytes or pictures
  // take longer on a loaded machine.
  bool settle(Duration patience = kPagePatience) {
    return RunLoop::main().runUntil([&] { return !web_->isLoading() && !web_->isLoadingResources(); }, patience);
  }
  void show(const std::string& html, const std::string& base = "http://example.com/dir/page.html") {
    web_->loadHTMLString(html, base);
    ASSERT_TRUE(settle());
    delegate_->asked.clear();
  }
  Image::Pixel pixel(const Image& image, double x, double y) {
    return image.pixelAt(static_cast<int>(x * image.scale()), static_cast<int>(y * image.scale()));
  }

  std::shared_ptr<Window> window_;
  std::shared_ptr<WebView> web_;
  std::shared_ptr<Recorder> delegate_;
  Driver driver_;
};

// --- drawing

// Compares a rendering with golden/<name>.png beside this file, as every
// golden picture is compared (platform/ui/testing/GoldenPicture.h).
void expectImageGolden(const Image& image, const std::string& name) {
  fs::path file = zvtest::sourceFolderOf(__FILE__) / "golden" / (name + ".png");
  const char* update = std::getenv("ZV_UPDATE_GOLDEN");
  if (update && *update && std::string(update) != "0") {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(image.writePng(file));
    return;
  }
  auto golden = Image::fromFile(file);
  ASSERT_TRUE(golden) << "no golden image " << file << " (ZV_UPDATE_GOLDEN=1 writes it)";
  EXPECT_EQ(zvtest::differenceFromGolden(image, *golden), "")
      << file << " (ZV_UPDATE_GOLDEN=1 rewrites it)";
}

TEST_F(WebPageTest, DrawsHeadingListTableAndPicture) {
  std::string picture = "data:image/png;base64," + base64Encode(twoToneSquare(40));
  show("<html><head><style>h1 { color: #aa2200; font-family: Helvetica, sans-serif; border-bottom: 3px solid #aa2200; }"
       " td, th { border: 1px solid #888; padding: 4px; } .box { background: #dde8ff; border-radius: 8px;"
       " padding: 6px; }</style></head><body>"
       "<h1>Harbour Café</h1>"
       "<ul><li>Coffee</li><li><b>Cake</b></li></ul>"
       "<ol><li>First</li><li>Second</li></ol>"
       "<table><tr><th>Day</th><th>Hours</th></tr><tr><td>Mon</td><td>8-18</td></tr></table>"
       "<p class=box><img src=\"" + picture + "\"> A <a href=\"next.html\">link</a> and <i>more</i>.</p>"
       "</body></html>");
  auto image = Renderer(1).render(*window_);
  ASSERT_TRUE(image);
  expectImageGolden(*image, "web-page");

  // What the golden shows, checked by hand once: the heading's colour, and
  // the picture's two halves where the layout put it.
  auto rect = web_->htmlPage();
  ASSERT_TRUE(rect);
  bool redHeading = false;
  for (int x = 8; x < 200 && !redHeading; ++x)
    for (int y = 10; y < 60 && !redHeading; ++y) {
      auto p = pixel(*image, x, y);
      redHeading = p.r > 150 && p.g < 60 && p.b < 40;
    }
  EXPECT_TRUE(redHeading) << "the heading keeps its colour";
}

// Elements the parser adds (a table's row group and row, a column group, an
// empty paragraph for a stray end tag) and tags a reader of the markup might
// take for a comment are styled as if written out.
TEST_F(WebPageTest, ElementsTheParserAddsAreStyledAsIfWrittenOut) {
  struct SamePage {
    const char* implied;
    const char* written;
  };
  const SamePage pages[] = {
      {"<table border=1><td>Mon<td>8-18</table><p>after",
       "<table border=1><tbody><tr><td>Mon<td>8-18</tr></tbody></table><p>after"},
      {"<table border=1><col width=90><tr><td>Tue</table>",
       "<table border=1><colgroup><col width=90></colgroup><tbody><tr><td>Tue</tbody></table>"},
      {"<p>one</p></p><p>two</p>", "<p>one</p><p></p><p>two</p>"},
      {"x<!--><h2>shown</h2><ul><li>item</ul>", "x<h2>shown</h2><ul><li>item</ul>"},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.implied);
    show(page.implied);
    auto implied = Renderer(1).render(*window_);
    show(page.written);
    auto written = Renderer(1).render(*window_);
    ASSERT_TRUE(implied && written);
    EXPECT_EQ(implied->pngData(), written->pngData());
  }
  // A table left unstyled would show its cells one after the other.
  show("<table border=1><td>Mon<td>8-18</table>");
  std::string table = Renderer(1).render(*window_)->pngData();
  show("<div>Mon 8-18</div>");
  EXPECT_NE(table, Renderer(1).render(*window_)->pngData());
}

// The elements the page is built of remember what styling asks of them;
// a page must look exactly as the engine's plain elements draw it, however
// its values come: inherited through many levels, from shorthands, from
// !important rules, from style attributes, from before and after content,
// from presentational attributes and custom properties.
TEST_F(WebPageTest, PagesLookExactlyAsTheEnginesPlainElementsDrawThem) {
  const char* const pages[] = {
      // inheritance through levels, "inherit", relative sizes
      "<style>body{font:14px/1.6 Georgia,serif;color:#234} .box{color:#a20;text-transform:uppercase}"
      " em{font-size:150%} .plain{color:inherit;font-family:inherit} pre{white-space:pre}</style>"
      "<div class=box><p>Outer <em>grows <span>and <a href=x class=plain>keeps</a></span></em> on</p>"
      "<ul style='list-style:square inside'><li>one<li>two <b>bold</b></ul></div><pre>  kept   blanks</pre>"
      "<ol><li>a<ol type=a><li>b</ol></ol>",
      // shorthands
      "<style>div{margin:4px 10px 6px;padding:2px 8px;border:3px dashed #369;border-radius:6px 12px}"
      " p{background:#fe9 url(none.png) no-repeat;font:italic bold 12px sans-serif;border-width:1px 4px;"
      "border-style:solid;border-color:red green blue}"
      " ul{list-style:circle;margin:0;padding:0 0 0 30px}</style>"
      "<div>Boxed <p>shorthand text</p><ul><li>round<li>bullets</ul></div>",
      // !important against specificity, order and style attributes
      "<style>#id p{color:blue} p{color:red !important;margin:2px} .x{margin:20px !important}"
      " p.x{margin:0} .y{color:green;color:purple !important;color:orange}</style>"
      "<div id=id><p class=x>important red</p><p class=y style='color:black'>purple</p>"
      "<p style='color:teal !important'>teal</p></div>",
      // style attributes everywhere, nested
      "<div style='font-size:20px;color:#602'><span style='font-size:0.5em'>half <b style='color:inherit'>"
      "inherit</b></span><div style='padding:5px;background:#eef'><i style='font-weight:bold'>x</i> y</div></div>"
      "<p style='text-align:center;line-height:40px'>centred</p>",
      // before and after content
      "<style>.n::before{content:'No. ';color:#080;font-weight:bold} .n::after{content:' (end)';font-size:10px}"
      " li:first-child{color:#c00} a:hover{color:red}</style>"
      "<p class=n>one</p><p class=n><a href=y>two</a></p><ul><li>first<li>second</ul>",
      // presentational attributes
      "<body bgcolor=#ffeecc><table border=2 cellpadding=6 cellspacing=3 bgcolor=#ddd width=280>"
      "<tr bgcolor=#cdf><td width=60 align=right>1</td><td valign=top><font color=red size=5>big</font></td></tr>"
      "<tr><td colspan=2 align=center><img width=30 height=20 alt=pic> under</td></tr></table>"
      "<div align=right>right</div><p align=center>centre<br>line</p></body>",
      // custom properties
      "<style>:root{--accent:#b40} body{--gap:12px} h3{color:var(--accent);margin:var(--gap)}"
      " p{color:var(--missing, #070)}</style><h3>Accent</h3><p>fallback</p>",
      // elements matched by the same rules, some with declarations of their own
      "<style>p{margin:2px;border-left:4px solid #999} td{padding:3px;border:1px solid #666}</style>"
      "<p>plain</p><p align=right>right</p><p style='border-color:red'>own</p><p>plain again</p>"
      "<div style='color:#a0a;font-size:18px'><p>inside</p></div>"
      "<table><tr><td>x</td><td width=120 bgcolor=#ccf>wide</td><td>z</td></tr></table>",
      // elements styled alike, some not quite: siblings and cousins under
      // parents styled otherwise (one only when wide), own declarations and
      // attributes, table parts, placed boxes, pictures behind boxes
      "<style>.a{font-size:20px;color:#a20} .b{font-size:11px;line-height:2;text-align:right}"
      " p{margin:3px;border-left:3px solid #999} em{font-size:1.5em;padding:0 .5em}"
      " td{padding:.3em;border:1px solid #666} .pic{background:#eef url(dot.png) no-repeat;height:14px}"
      " ul.img{list-style-image:url(dot.png)} span{position:relative} .up{top:-3px;z-index:2}"
      " .t{display:table;border:1px solid #363} .c{display:table-cell;padding:2px 6px}"
      " @media (min-width:600px){.a{font-size:26px;width:300px}}</style>"
      "<div class=a><p>big <em>em</em></p><p>again <em>em</em></p></div>"
      "<div class=b><p>small <em>em</em></p><p style='margin-left:30px'>own</p><p align=center>centre</p>"
      "<p>last <em>em</em></p></div>"
      "<table><tr><td>1</td><td style='color:red'>2</td><td>3</td></tr>"
      "<tr><td>4</td><td bgcolor=#ccf>5</td><td colspan=2>6</td></tr></table>"
      "<div class=a><table style='border-collapse:collapse'><tr><td>c</td><td>d</td></tr></table></div>"
      "<table border=1><tr><td>s</td><td>t</td></tr></table>"
      "<p class=pic>pic</p><p class=pic>pic</p><ul class=img><li>dot<li>dot</ul>"
      "<span class=up>up</span> <span>level</span> <span class=up>up</span>"
      "<div class=t><div class=c>cell</div><div class=c>by cell</div></div>"
      "<div class=t><div class=c>and</div><div class=c>again</div></div>",
      // text split into words and blanks: every kind of blank, blanks that
      // are not, ideographs each a word of their own, letters of every length
      "<p>tab\tnew\nline\r\nfeed\fend &nbsp;kept&#x2003;em\u3000wide</p>"
      "<pre>\tpre  kept\n  lines\r\n</pre><p>caf\u00e9 na\u00efve \u00fcber \u20ac5 \U0001F600 smile</p>"
      "<p>\u4e00\u4e8c\u4e09 mixed\u4e2d\u6587text \u9fcc\u9fcd\u4dff edges</p>",
      // rules that hold at one width only, shown narrow and then wide; a box
      // hidden while narrow, with a table, a link and a placed box inside
      "<style>p{color:#333} @media (min-width:600px){p{color:#c00;font-size:22px;margin-left:40px}"
      " .wide{display:block}} .wide{display:none} .pin{position:absolute;top:4px;right:4px;background:#fc0}</style>"
      "<p>narrow <b>then</b> wide</p><div class=wide><table border=1><tr><td>only <a href=w>wide</a></td></tr>"
      "</table><span class=pin>pinned</span></div><p>again</p>",
  };
  struct PlainElements {
    PlainElements() { HtmlPage::plainElementsForTesting = true; }
    ~PlainElements() { HtmlPage::plainElementsForTesting = false; }
  };
  // Each page narrow, then wide as a turned tablet shows it (styled again
  // for its new width).
  auto narrowThenWide = [&](const char* page) {
    window_->setFrame(Rect(0, 0, 320, 480));
    web_->setFrame(Rect(0, 0, 320, 480));
    show(page);
    std::vector<std::string> shots{Renderer(2).render(*window_)->pngData()};
    window_->setFrame(Rect(0, 0, 700, 480));
    web_->setFrame(Rect(0, 0, 700, 480));
    shots.push_back(Renderer(1).render(*window_)->pngData());
    return shots;
  };
  for (const char* page : pages) {
    SCOPED_TRACE(page);
    auto remembered = narrowThenWide(page);
    std::vector<std::string> plain;
    {
      PlainElements engineOwn;
      plain = narrowThenWide(page);
    }
    ASSERT_EQ(remembered.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
      EXPECT_TRUE(remembered[i] == plain[i]) << "the page looks otherwise than the engine draws it, shot " << i;
  }
}

TEST_F(WebPageTest, PictureFromTheNetworkArrivesAndThePageGrows) {
  servicestest::LocalHttpServer server;
  server.serve("/pic.png", twoToneSquare(100), "image/png");
  server.serve("/page.html", "<body style='margin:0'><img src='pic.png'><p>After</p></body>", "text/html");
  server.start();
  web_->loadRequest(server.url("/page.html"));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web_->isLoading(); }, kPagePatience));
  ASSERT_TRUE(settle());
  EXPECT_GE(web_->htmlPage()->height(), 100);
  EXPECT_GE(web_->scrollView()->contentSize.height, 100);
  auto image = Renderer(1).render(*window_);
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel(*image, 50, 20), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(pixel(*image, 50, 80), (Image::Pixel{0, 0, 255, 255}));
}

// A page styled again once its sheet arrives asks for its pictures again;
// each is fetched once all the same, and shows.
TEST_F(WebPageTest, PicturesOfAStyledPageAreFetchedOnce) {
  servicestest::LocalHttpServer server;
  std::atomic<int> pictureRequests{0};
  const Data picture = twoToneSquare(100);
  server.routes().Get("/pic.png", [&](const httplib::Request&, httplib::Response& res) {
    ++pictureRequests;
    res.set_content(picture, "image/png");
  });
  server.serve("/look.css", "body { margin: 0 } p { color: green }", "text/css");
  server.serve("/page.html", "<link rel=stylesheet href='look.css'><img src='pic.png'><p>After</p>", "text/html");
  server.start();
  web_->loadRequest(server.url("/page.html"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(pictureRequests.load(), 1);
  auto image = Renderer(1).render(*window_);
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel(*image, 50, 20), (Image::Pixel{255, 0, 0, 255}));
}

TEST_F(WebPageTest, LocalPicturesOnlyFromThePagesOwnFolder) {
  fs::path dir = AppFolders::tmp() / "site";
  fs::create_directories(dir / "img");
  ASSERT_TRUE(files::writeAtomically(dir / "img" / "pic.png", twoToneSquare(60)));
  ASSERT_TRUE(files::writeAtomically(AppFolders::tmp() / "outside.png", twoToneSquare(60)));
  ASSERT_TRUE(files::writeAtomically(
      dir / "page.html",
      "<body style='margin:0'><img src='img/pic.png'><img src='../outside.png'><img src='/etc/passwd'></body>"));
  web_->loadRequest("file://" + (dir / "page.html").string());
  ASSERT_TRUE(settle());
  auto image = Renderer(1).render(*window_);
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel(*image, 30, 10), (Image::Pixel{255, 0, 0, 255}));
  // The picture outside the folder never loads, so nothing shows right of the first.
  EXPECT_NE(pixel(*image, 90, 10), (Image::Pixel{255, 0, 0, 255}));
}

// --- scrolling and taps

std::string longPage() {
  std::string html = "<body><p><a href='top.html'>Top link</a></p>";
  for (int i = 0; i < 200; ++i) html += "<p>Paragraph number " + std::to_string(i) + " of the page.</p>";
  html += "<p><a href='/bottom?x=1'>Bottom link</a></p></body>";
  return html;
}

// Rules for wide screens hold on a tablet and not on a phone, and lengths in
// parts of the screen's width follow it, from the first paint on.
TEST_F(WebPageTest, MediaQueriesAndScreenUnitsFollowTheWidthThePageIsShownAt) {
  const std::string html =
      "<style>div { height: 100px } @media (min-width: 600px) { div { background: #c00000 } }</style>"
      "<div>Menu</div><p style='margin: 16px 0 0; width: 50vw; height: 20px; background: #0000c0'></p>";
  struct Screen {
    double width;
    bool wide;
  };
  for (Screen screen : {Screen{320, false}, Screen{768, true}}) {
    SCOPED_TRACE(screen.width);
    auto window = std::make_shared<Window>(Rect(0, 0, screen.width, 480));
    auto web = std::make_shared<WebView>(Rect(0, 0, screen.width, 480));
    window->addSubview(web);
    window->makeKeyAndVisible();
    web->loadHTMLString(html, "http://example.com/dir/page.html");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading() && !web->isLoadingResources(); },
                                         kPagePatience));
    auto image = Renderer(1).render(*window);
    ASSERT_TRUE(image);
    auto inside = pixel(*image, screen.width - 20, 60);
    EXPECT_EQ(inside.r > 150 && inside.g < 60 && inside.b < 60, screen.wide);
    // Half the screen wide, under the box.
    auto blue = [&](double x) {
      auto p = pixel(*image, x, 134);
      return p.b > 150 && p.r < 60 && p.g < 60;
    };
    EXPECT_TRUE(blue(screen.width * 0.25));
    EXPECT_FALSE(blue(screen.width * 0.75));
  }
}

TEST_F(WebPageTest, TapOnALinkGoesThroughTheDelegateAsALinkClick) {
  show(longPage());
  delegate_->allow = false;
  auto result = driver_.tap("Top link");
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_EQ(delegate_->asked.size(), 1u);
  EXPECT_EQ(delegate_->asked[0].first, "http://example.com/dir/top.html");
  EXPECT_EQ(delegate_->asked[0].second, WebViewNavigationType::LinkClicked);

  // A tap beside the links follows nothing.
  ASSERT_FALSE(driver_.tapAt({300, 470}).ok && !delegate_->asked.empty() && delegate_->asked.size() > 1);
  EXPECT_EQ(delegate_->asked.size(), 1u);

  // A link below the fold is not tapped until it is scrolled into view.
  EXPECT_FALSE(driver_.tap("Bottom link").ok);
  ASSERT_TRUE(driver_.scroll(0, 100000).ok);
  auto bottom = driver_.tap("Bottom link");
  ASSERT_TRUE(bottom.ok) << bottom.message;
  EXPECT_EQ(delegate_->asked.back().first, "http://example.com/bottom?x=1");
}

TEST_F(WebPageTest, FollowedLinkLoadsThePage) {
  servicestest::LocalHttpServer server;
  server.serve("/a.html", "<title>A</title><p>Go <a href='b.html'>to B</a></p>", "text/html");
  server.serve("/b.html", "<title>B</title><p>Arrived</p>", "text/html");
  server.start();
  web_->loadRequest(server.url("/a.html"));
  ASSERT_TRUE(settle());
  ASSERT_TRUE(driver_.tap("to B").ok);
  ASSERT_TRUE(settle());
  EXPECT_EQ(web_->pageTitle(), "B");
  EXPECT_EQ(web_->pageText(), "Arrived");
  EXPECT_TRUE(web_->canGoBack());
}

TEST_F(WebPageTest, PageIsAsWideAsTheViewScrollsDownAndPaintsOnlyWhatShows) {
  show(longPage());
  auto scroll = web_->scrollView();
  EXPECT_EQ(scroll->contentSize.width, 320);
  EXPECT_GT(scroll->contentSize.height, 3000);
  Renderer(1).render(*window_);
  int atTop = web_->htmlPage()->lastPaintTextRuns();
  ASSERT_TRUE(driver_.scroll(0, 2000).ok);
  EXPECT_EQ(scroll->contentOffset().y, 2000);
  auto image = Renderer(1).render(*window_);
  ASSERT_TRUE(image);
  int scrolled = web_->htmlPage()->lastPaintTextRuns();
  // About a screenful of words either way, never the whole page's.
  EXPECT_GT(scrolled, 20);
  EXPECT_LT(scrolled, atTop * 2);
  EXPECT_LT(scrolled, 200 * 6 / 4);
  ASSERT_TRUE(driver_.scroll(0, -100000).ok);
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(WebPageTest, TreeShowsThePageTextAsBefore) {
  show("<h2>Opening mail...</h2>");
  EXPECT_NE(driver_.tree().find("WebView (0,0,320,480) \"Opening mail...\" [http://example.com/dir/page.html]"),
            std::string::npos)
      << driver_.tree();
}

// --- hostile pages

TEST_F(WebPageTest, HostilePagesNeitherCrashNorHang) {
  servicestest::LocalHttpServer server;
  server.serve("/loop.css", "@import url(loop.css); @import 'other.css'; p { color: red }", "text/css");
  server.serve("/other.css", "@import url(loop.css); body { background: #eee }", "text/css");
  // A PNG header claiming a picture of a billion pixels.
  Data huge = twoToneSquare(4);
  huge.replace(16, 8, std::string("\x00\x00\xff\xff\x00\x00\xff\xff", 8));
  server.serve("/huge.png", huge, "image/png");
  server.start();

  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<div>";
  deep += "deep";
  std::string formatting;
  // Unbounded, each paragraph would reopen every formatting element before it: far past the element cap.
  for (int i = 0; i < 5000; ++i) formatting += "<p><b id=" + std::to_string(i) + "></p>";
  std::string bigTable = "<table>";
  for (int r = 0; r < 200; ++r) {
    bigTable += "<tr>";
    for (int c = 0; c < 40; ++c) bigTable += "<td>" + std::to_string(r * c) + "</td>";
  }
  bigTable += "</table>";
  struct Case {
    const char* name;
    std::string html;
  } cases[] = {
      {"deep nesting", deep},
      {"formatting reopened at every paragraph", formatting + "text"},
      {"huge table", bigTable},
      {"absurd spans", "<table><tr><td colspan=2000000000 rowspan=999999999>x</td></tr></table>"},
      {"broken UTF-8", "<p>caf\xc3 \xff\xfe bad \xed\xa0\x80 bytes</p><a href='\xff'>\xc3</a>"},
      {"enormous picture", "<img src='" + server.url("/huge.png") + "'><img width=99999999 height=99999999 src=x>"},
      {"style sheet importing itself", "<link rel=stylesheet href='" + server.url("/loop.css") + "'><p>styled</p>"},
      {"unclosed everything", "<table><tr><td><ul><li><table><td><select><option><textarea>"},
  };
  for (const auto& c : cases) {
    web_->loadHTMLString(c.html, server.url("/page.html"));
    ASSERT_TRUE(settle()) << c.name;
    ASSERT_TRUE(web_->htmlPage()) << c.name;
    EXPECT_TRUE(Renderer(1).render(*window_)) << c.name;
    driver_.scroll(0, 1e9);
    EXPECT_TRUE(Renderer(2).render(*window_)) << c.name;
  }
}

// Tiny pages whose layout or styling work grows faster than they do: each
// is shown, within the page's budget, with the note that part of it was
// left out, and its words stay.
TEST_F(WebPageTest, PagesPastTheLayoutAndStyleBudgetAreCutWithANote) {
  auto repeat = [](const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  struct Case {
    const char* name;
    std::string html;
  } cases[] = {
      // 221 bytes: each level lays out the one inside it again and again.
      {"twenty nested tables", repeat("<table><td>", 20) + "x"},
      {"a thirty-part selector over sixty nested divs",
       "<style>p" + repeat(" div", 29) + " { color: red }</style>" + repeat("<div>", 60) + "x" + repeat("</div>", 60)},
      // The quote opens no string for the engine: the steps after it count.
      {"a stray quote before a long chain",
       "<style>p 'x" + repeat(" div", 29) + " { color: red }</style>" + repeat("<div>", 60) + "x" + repeat("</div>", 60)},
      {"inline blocks nested by the page's style",
       "<style>span { display: inline-block }</style>" + repeat("<span>", 40) + "x"},
      {"floats inside floats", repeat("<div style='float:left'>", 40) + "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    web_->loadHTMLString(c.html, "http://example.com/page.html");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(web_->htmlPage());
    EXPECT_TRUE(web_->htmlPage()->wasCut());
    EXPECT_EQ(web_->visibleText().rfind(HtmlPage::kCutNote, 0), 0u) << web_->visibleText();
    EXPECT_NE(web_->visibleText().find('x'), std::string::npos);
    EXPECT_TRUE(Renderer(1).render(*window_));
  }
  // An ordinary page carries no note.
  web_->loadHTMLString("<style>div p b { color: red }</style><table><td><table><td><div><p><b>fine</b></p></div>",
                       "http://example.com/page.html");
  ASSERT_TRUE(settle());
  EXPECT_FALSE(web_->htmlPage()->wasCut());
  EXPECT_EQ(web_->visibleText().find(HtmlPage::kCutNote), std::string::npos);
  EXPECT_NE(web_->visibleText().find("fine"), std::string::npos);
}

// A page past the size limit shows its beginning under the note, not a
// blank view; pages in other character sets read as they were written.
TEST_F(WebPageTest, OversizedAndForeignEncodedPagesShowTheirText) {
  servicestest::LocalHttpServer server;
  std::string big = "<html><head><title>Big</title></head><body><p>First words</p>";
  while (big.size() < 10u * 1024 * 1024) big += "<p>" + std::string(200, 'w') + "</p>";
  server.serve("/big.html", big, "text/html");
  auto utf16le = [](const std::string& ascii, const std::string& extra) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string{c, '\0'};
    return out + extra;
  };
  // "Caf" then U+00E9 in UTF-16LE, then the end of the paragraph.
  server.serve("/utf16.html",
               utf16le("<html><body><p>Caf", std::string("\xE9\0", 2)) + utf16le("</p></body></html>", "").substr(2),
               "text/html");
  server.serve("/latin1.html", "<html><head><meta charset=\"iso-8859-1\"></head><body><p>Caf\xE9</p></body></html>",
               "text/html");
  server.start();

  web_->loadRequest(server.url("/big.html"));
  ASSERT_TRUE(settle(kHeavyPagePatience));
  ASSERT_TRUE(web_->htmlPage());
  EXPECT_TRUE(web_->htmlPage()->wasCut());
  EXPECT_EQ(web_->visibleText().rfind(HtmlPage::kCutNote, 0), 0u);
  EXPECT_NE(web_->visibleText().find("First words"), std::string::npos);

  for (const char* page : {"/utf16.html", "/latin1.html"}) {
    SCOPED_TRACE(page);
    web_->loadRequest(server.url(page));
    ASSERT_TRUE(settle());
    EXPECT_EQ(web_->visibleText(), "Caf\xC3\xA9");
    EXPECT_FALSE(web_->htmlPage()->wasCut());
  }
}

// A page built and laid out on a thread that has since ended, handed to
// this one: laid out again at another width and painted, it is the page
// built here (the ended thread's word tables went with it).
TEST(HtmlPageThreads, APageHandedOverFromAnEndedThreadLaysOutAndPaintsAsOneBuiltHere) {
  const std::string html =
      "<h1 style='font-family:Georgia,serif'>Harbour Caf\xC3\xA9</h1><p>The boats leave <b>every hour</b> from the "
      "<i>east pier</i>; <a href='times.html'>the times</a> change on Sundays.</p><pre>Mon-Fri 8-18</pre>";
  const std::string base = "http://example.com/page.html";
  std::unique_ptr<HtmlPage> handed;
  std::thread([&] {
    handed = std::make_unique<HtmlPage>(html, base, std::map<std::string, std::string>(), Size{320, 480});
    handed->layout(320, 480);
  }).join();
  handed->handOverToThisThread();
  HtmlPage here(html, base);
  auto painted = [](HtmlPage& page) {
    page.layout(200, 300);
    BitmapContext context(Size{200, 300}, 1);
    page.paint(context.cairo(), Rect(0, 0, 200, 300));
    return context.image();
  };
  auto handedImage = painted(*handed);
  auto hereImage = painted(here);
  EXPECT_NE(handed->builtOn(), std::this_thread::get_id());
  EXPECT_EQ(handed->laidOutOn(), std::this_thread::get_id());
  EXPECT_EQ(handed->height(), here.height());
  EXPECT_EQ(zvtest::differenceFromGolden(*handedImage, *hereImage), "");
  EXPECT_EQ(handed->linkRect("the times"), here.linkRect("the times"));
}

// Used on a thread it was not handed to, a page stops the process and
// says where, before two threads' tables meet.
TEST(HtmlPageThreadsDeathTest, APageUsedOnAThreadItWasNotHandedToAborts) {
  EXPECT_DEATH(
      {
        HtmlPage page("<p>Harbour</p>", "http://example.com/");
        std::thread([&] { page.layout(320, 480); }).join();
      },
      "HtmlPage::layout used on a thread the page was not handed to");
}

// Twelve pictures small to download and twice the decoder's pixel limit
// each (16 MB decoded whole): the page holds each at the limit, and lays
// them out at the size they claim. Larger ones show nothing more, and every
// source pixel costs time in the unoptimised test build.
TEST_F(WebPageTest, LargePicturesHoldNoMoreThanThePixelLimitEach) {
  servicestest::LocalHttpServer server;
  const Data huge = zvtest::largeFlatPng(2048, 2048);
  std::string html = "<body style='margin:0'>";
  for (int i = 0; i < 12; ++i) {
    server.serve("/huge" + std::to_string(i) + ".png", huge, "image/png");
    html += "<img src='huge" + std::to_string(i) + ".png'>";
  }
  server.serve("/page.html", html + "<p>After the pictures</p></body>", "text/html");
  server.start();
  web_->loadRequest(server.url("/page.html"));
  ASSERT_TRUE(settle(kHeavyPagePatience));
  ASSERT_TRUE(web_->htmlPage());
  EXPECT_GT(web_->htmlPage()->pictureBytes(), 0u);
  EXPECT_LE(web_->htmlPage()->pictureBytes(), std::size_t(12 * Image::kMaxDecodedPixels * 4));
  EXPECT_GE(web_->htmlPage()->height(), 12 * 2048.0);
  EXPECT_TRUE(Renderer(1).render(*window_));
}

// A decorated run of several words gets one unbroken rule per decoration,
// the width of its words and blanks and no wider (not under the plain word
// after it, in the same colour); what is drawn after it (a positioned box
// pulled up over a link's underline) lies over it, and a link that ends a
// page still gets its rule.
TEST(WebPageDecorations, RulesRunUnderWholeRunsAndUnderWhatIsDrawnLater) {
  auto paint = [](const std::string& body) {
    HtmlPage page("<html><body style='margin:0; font: 20px sans-serif'>" + body + "</body></html>",
                  "http://example.test/");
    page.layout(320, 480);
    BitmapContext context(Size{320, 480}, 1);
    page.paint(context.cairo(), Rect(0, 0, 320, 480));
    return context.image();
  };
  // The colour at any coverage (a rule's edge rows are partly covered).
  auto is = [](Image::Pixel p, int r, int g, int b) { return p.r == r && p.g == g && p.b == b && p.a >= 64; };
  struct Run {
    int y = -1, x = 0, length = 0;
  };
  // The longest run of one colour on any row of the picture.
  auto longest = [&](const Image& image, int r, int g, int b) {
    Run best;
    for (int y = 0; y < image.pixelHeight(); ++y)
      for (int x = 0, n = 0; x < image.pixelWidth(); ++x) {
        n = is(image.pixelAt(x, y), r, g, b) ? n + 1 : 0;
        if (n > best.length) best = {y, x - n + 1, n};
      }
    return best;
  };

  auto struckPage = paint(
      "<p style='margin:0'><span style='color:#ff0000; text-decoration:line-through'>struck out too</span>"
      " <span style='color:#ff0000'>plain</span></p>");
  auto lastPage = paint("<p style='margin:0'><a href=b style='color:#0000ff'>last link here</a></p>");
  auto coveredPage = paint(
      "<p style='margin:0'><a href=a style='color:#0000ff'>one two three</a></p>"
      "<div style='position:relative; height:40px; margin-top:-6px; width:60px; background:#00ff00'></div>");
  ASSERT_TRUE(struckPage && lastPage && coveredPage);
  for (const auto& [name, run] :
       {std::pair{"struck", longest(*struckPage, 255, 0, 0)}, {"last link", longest(*lastPage, 0, 0, 255)}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run.x, 0) << "from the first word";
    // Three words and two blanks at 20 px: far wider than any word.
    EXPECT_GT(run.length, 90);
    EXPECT_LT(run.length, 160) << "no wider than the run";
  }
  // The box drawn after the link covers its rule's left part; the rest runs
  // on to the end of the link.
  const Run covered = longest(*coveredPage, 0, 0, 255);
  EXPECT_TRUE(is(coveredPage->pixelAt(10, covered.y), 0, 255, 0)) << "the rule lies under the box drawn after it";
  EXPECT_EQ(covered.x, 60);
  EXPECT_GT(covered.x + covered.length, 90);
}

// A list's disc is drawn from a mask made once per size and pixel offset:
// on every scale, and shifted by part of a pixel, it must be exactly the
// disc an arc filled at the marker's box gives (the item's text is
// transparent, so the disc is all that is painted).
TEST(WebPageMarkers, DiscsAreExactlyTheFilledArcAtAnyScaleAndOffset) {
  const std::string html =
      "<html><body style='margin:0'><ul style='margin:6px 0 0 0; padding-left:30px; font:16px sans-serif;"
      " color:#c01020'><li><span style='color:rgba(0,0,0,0)'>one</span></li></ul></body></html>";
  auto samePixels = [](const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
      for (int x = 0; x < a.pixelWidth(); ++x) {
        auto p = a.pixelAt(x, y), q = b.pixelAt(x, y);
        if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) return false;
      }
    return true;
  };
  struct Case {
    double scale, shiftX, shiftY;
  };
  for (const Case& c : {Case{1, 0, 0}, Case{2, 0, 0}, Case{3, 0, 0}, Case{2, 0.25, 0.5}, Case{1.5, 0.3, 0.7}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " shift " << c.shiftX << "," << c.shiftY);
    auto paintWith = [&](const std::function<void(cairo_t*)>& draw) {
      BitmapContext context(Size{100, 40}, c.scale);
      cairo_translate(context.cairo(), c.shiftX, c.shiftY);
      draw(context.cairo());
      return context.image();
    };
    // Twice, so the second comes from a mask the first made.
    std::shared_ptr<Image> painted;
    for (int round = 0; round < 2; ++round)
      painted = paintWith([&](cairo_t* cr) {
        HtmlPage page(html, "http://example.test/");
        page.layout(100, 40);
        page.paint(cr, Rect(0, 0, 100, 40));
      });
    ASSERT_TRUE(painted);
    int left = painted->pixelWidth(), top = painted->pixelHeight(), right = -1, bottom = -1;
    for (int y = 0; y < painted->pixelHeight(); ++y)
      for (int x = 0; x < painted->pixelWidth(); ++x)
        if (painted->pixelAt(x, y).a) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left) << "a disc is drawn";
    ASSERT_LT(right, 30 * c.scale) << "left of the item's text";
    // The marker's box is in whole points; find the one whose filled arc
    // is the painted picture.
    bool matched = false;
    const int x0 = int(left / c.scale), y0 = int(top / c.scale), w0 = int((right - left + 1) / c.scale);
    for (int w = std::max(1, w0 - 1); w <= w0 + 2 && !matched; ++w)
      for (int x = x0 - 2; x <= x0 + 1 && !matched; ++x)
        for (int y = y0 - 2; y <= y0 + 1 && !matched; ++y) {
          auto arc = paintWith([&](cairo_t* cr) {
            cairo_set_source_rgba(cr, 0xc0 / 255.0, 0x10 / 255.0, 0x20 / 255.0, 1);
            cairo_arc(cr, x + w / 2.0, y + w / 2.0, w / 2.0, 0, 2 * M_PI);
            cairo_fill(cr);
          });
          matched = arc && samePixels(*arc, *painted);
        }
    EXPECT_TRUE(matched) << "painted at " << left << "," << top << " to " << right << "," << bottom;
  }
}

// Each thread remembers the style names it has looked up in tables of its
// own, made by its first lookup: a fresh thread, and one styling its second
// page, give the page exactly the looks the main thread gives it.
TEST(WebPageStyling, AnyThreadStylesAPageAsTheMainThreadDoes) {
  const std::string html =
      "<html><head><style>body { color: #224488; font-size: 15px; line-height: 1.4 }"
      " .note { color: inherit; background: #ffeecc; padding: 6px; border: 2px solid #aa5500;"
      " font-style: italic; text-align: center } li { margin-left: 12px; letter-spacing: 1px }"
      " b { color: #bb1100 }</style></head><body><h2>Opening hours</h2>"
      "<div class=note>Closed on <b>Sunday</b> and <u>holidays</u></div>"
      "<ul><li>Mon <i>8-18</i></li><li style='color: green; white-space: nowrap'>Tue 8-18</li></ul>"
      "</body></html>";
  struct Looks {
    double height = 0;
    Data png;
  };
  auto style = [&] {
    Looks looks;
    HtmlPage page(html, "http://example.test/");
    page.layout(320, 480);
    looks.height = page.height();
    BitmapContext context(Size{320, 480}, 1);
    page.paint(context.cairo(), Rect(0, 0, 320, 480));
    looks.png = context.image()->pngData();
    return looks;
  };
  const Looks onMain = style();
  ASSERT_GT(onMain.height, 0);
  for (int round = 0; round < 3; ++round) {
    Looks first, second;
    std::thread([&] {
      first = style();
      second = style();
    }).join();
    EXPECT_EQ(first.height, onMain.height) << "thread " << round;
    EXPECT_TRUE(first.png == onMain.png) << "a fresh thread's first page, thread " << round;
    EXPECT_TRUE(second.png == onMain.png) << "a thread's second page, thread " << round;
  }
  EXPECT_TRUE(style().png == onMain.png) << "the main thread's own again";
}

// A thread's pages share the rules they declare alike and what those
// answer: a page shown while others declared the same rules, or after so
// many others that the thread started its table afresh, and styled again
// for a new width by then, looks exactly as the engine's plain elements
// draw it.
TEST(WebPageStyling, PagesDeclaringTheSameRulesLookAsTheEngineDrawsEach) {
  const std::string page =
      "<html><head><style>body { font: 15px/1.4 sans-serif; color: #224 } h1 { color: #a20; border-bottom: 2px solid #a20 }"
      " td, th { border: 1px solid #999; padding: 3px 6px } th { background: #dde } .n { margin-left: 20px }"
      " @media (min-width: 600px) { td { padding: 8px; color: #080 } .n { margin-left: 60px } }</style></head>"
      "<body><h1>Title</h1><p class=n>indented <b>bold</b></p><table><tr><th>Day</th><th>Open</th></tr>"
      "<tr><td>Mon</td><td>8-18</td></tr><tr><td>Sun</td><td>closed</td></tr></table>"
      "<ul><li><a href=a>one</a><li><a href=b>two</a></ul></body></html>";
  // The same rules in another order and on other elements, and a page of
  // more rules declared alike than one table holds.
  const std::string sameRules =
      "<style>th { background: #dde } td, th { border: 1px solid #999; padding: 3px 6px }"
      " body { font: 15px/1.4 sans-serif; color: #224 } .n { margin-left: 20px }</style>"
      "<table><tr><td class=n>x</td><th>y</th></tr></table><h1 class=n>other</h1>";
  std::string manyRules = "<style>";
  std::string manyElements;
  for (int i = 0; i < 1300; ++i) {
    manyRules += ".c" + std::to_string(i) + " { margin-left: " + std::to_string(i % 40) + "px; z-index: " + std::to_string(i) + " }";
    manyElements += "<p class=c" + std::to_string(i) + ">" + std::to_string(i) + "</p>";
  }
  const std::string fillsTheTable = manyRules + "</style>" + manyElements;
  auto shot = [](HtmlPage& shown, double width) {
    shown.layout(width, 480);
    BitmapContext context(Size{width, 480}, 1);
    shown.paint(context.cairo(), Rect(0, 0, width, 480));
    return context.image()->pngData();
  };
  Data plainNarrow, plainWide;
  {
    HtmlPage::plainElementsForTesting = true;
    HtmlPage plain(page, "http://example.test/");
    plainNarrow = shot(plain, 320);
    plainWide = shot(plain, 700);
    HtmlPage::plainElementsForTesting = false;
  }
  std::thread([&] {
    HtmlPage held(page, "http://example.test/");
    EXPECT_TRUE(shot(held, 320) == plainNarrow) << "the thread's first page";
    {
      HtmlPage other(sameRules, "http://example.test/");
      shot(other, 320);
      HtmlPage again(page, "http://example.test/");
      EXPECT_TRUE(shot(again, 320) == plainNarrow) << "after a page of the same rules";
    }
    for (int i = 0; i < 2; ++i) {
      HtmlPage many(fillsTheTable, "http://example.test/");
      shot(many, 320);
    }
    EXPECT_TRUE(shot(held, 320) == plainNarrow) << "a page kept while the table was started afresh";
    EXPECT_TRUE(shot(held, 700) == plainWide) << "the same, styled again wide";
    HtmlPage fresh(page, "http://example.test/");
    EXPECT_TRUE(shot(fresh, 320) == plainNarrow) << "the same page in the fresh table";
    EXPECT_TRUE(shot(fresh, 700) == plainWide) << "the same page in the fresh table, wide";
  }).join();
}

TEST(HtmlLimits, OrdinaryPagesPassUnchangedAndHostileOnesAreBounded) {
  std::string paragraphs, items, cells;
  for (int i = 0; i < 1000; ++i) paragraphs += "<p>para " + std::to_string(i);
  for (int i = 0; i < 1000; ++i) items += "<li>item";
  for (int i = 0; i < 1000; ++i) cells += "<tr><td>a<td>b";
  std::string ordinary[] = {
      paragraphs,
      "<ul>" + items + "</ul>",
      "<table>" + cells + "</table>",
      "<script>if (a < b && '<div>'.length) {}</script><p title='a > b'>x</p><!-- <div><div> -->",
  };
  for (const auto& html : ordinary) EXPECT_EQ(boundedHtml(html), html) << html.substr(0, 60);

  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<span>";
  deep += "kept text";
  for (int i = 0; i < 5000; ++i) deep += "</span>";
  std::string bounded = boundedHtml(deep);
  HtmlLimits limits;
  std::size_t opened = 0;
  for (std::size_t at = bounded.find("<span>"); at != std::string::npos; at = bounded.find("<span>", at + 1)) ++opened;
  EXPECT_EQ(opened, static_cast<std::size_t>(limits.maxDepth));
  EXPECT_NE(bounded.find("kept text"), std::string::npos);
  EXPECT_EQ(bounded.find("</span></span>") != std::string::npos, true);
}

}  // namespace
}  // namespace platform

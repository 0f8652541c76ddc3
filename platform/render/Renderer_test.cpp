/*
 * Builds small view trees, draws them off screen through Renderer and judges the result by its
 * pixels: exact colours where fills are flat, counts of contrasting pixels where text or controls
 * make single values unpredictable. A typical test sets up frames in points, calls render or
 * pngData, and multiplies its probe points by the scale, as the image is addressed in pixels.
 * Positions inside a window are first converted to window coordinates, which are the image's own
 * when the window is what is drawn. Drawers registered here go into the process-wide registry and
 * stay there for the tests that follow, so they are tied to view classes local to these tests.
 */
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "testing/TempDir.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

using Pixel = Image::Pixel;

// The size is in points: at scale 2 a 20 x 10 image would hold 40 x 20 pixels.
std::shared_ptr<Image> solidImage(Size size, Color color, double scale = 1) {
  BitmapContext context(size, scale);
  context.fillRect(Rect(0, 0, size.width, size.height), color);
  return context.image();
}

// A region differs from blank when some pixel stands apart from its first.
int inkedPixels(const Image& image, Rect points) {
  // The region is given in points and scaled here, so callers use the same rectangle at 1x and 2x.
  // Its top-left pixel is the reference for blank, so that corner must lie on background: if ink
  // covered it, the background would be counted instead.
  double s = image.scale();
  int x0 = int(points.minX() * s), y0 = int(points.minY() * s), x1 = int(points.maxX() * s), y1 = int(points.maxY() * s);
  Pixel first = image.pixelAt(x0, y0);
  int inked = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Pixel p = image.pixelAt(x, y);
      // The three channel differences are summed, so a grey shifted by 30 per channel gives 90 and
      // is still blank, while a shift of 31 gives 93 and counts. This keeps soft gradients and
      // faint edges out of the count. Alpha is not compared.
      if (std::abs(p.r - first.r) + std::abs(p.g - first.g) + std::abs(p.b - first.b) > 90) ++inked;
    }
  return inked;
}

class HoursSource : public TableViewDataSource {
 public:
  int numberOfRowsInSection(TableView&, int) override { return 4; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override {
    auto cell = table.dequeueReusableCell("day");
    // A recycled cell is used when there is one. The identifier here must be the one asked for
    // above, or cells made here would not be found again under it.
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "day");
    static const char* const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday"};
    // The row indexes the array directly, so the number of names must not fall below the row count
    // of 4 returned above.
    cell->textLabel()->text = days[path.row];
    cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  }
};

// A phone screen: a navigation bar, a heading label, a table of four rows
// and an alert in front.
struct SmallScreen {
  std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  std::shared_ptr<NavigationController> nav;
  std::shared_ptr<Label> heading = std::make_shared<Label>(Rect(10, 8, 300, 30));
  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 46, 320, 200), TableViewStyle::Plain);
  std::shared_ptr<HoursSource> source = std::make_shared<HoursSource>();
  std::shared_ptr<AlertView> alert;

  // The content is put together first, then the navigation controller around it, then the window;
  // the alert is shown last so that it stands in front of all of them.
  SmallScreen() {
    screen->setTitle("Opening Hours");
    heading->text = "Open every day but Sunday";
    heading->font = Font::boldSystemFont(18);
    screen->view()->addSubview(heading);
    // The fixture holds the source itself, so it lives through the whole test whatever kind of
    // reference the table keeps.
    table->setDataSource(source);
    screen->view()->addSubview(table);
    table->reloadData();
    nav = std::make_shared<NavigationController>(screen);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    alert = std::make_shared<AlertView>("Closed", "We are closed today.", nullptr, "OK",
                                        std::vector<std::string>{"Call"});
    alert->show();
  }
  // Takes the alert down again so that it is not left showing for the next test. A failed ASSERT
  // returns early from the test body, and this still runs then.
  ~SmallScreen() { alert->dismissWithClickedButtonIndex(0, false); }
};

TEST(Renderer, SmallScreenRendersAtOneAndTwoTimes) {
  SmallScreen s;
  for (double scale : {1.0, 2.0}) {
    // Goes through PNG encoding and decoding rather than taking the image directly, so the file
    // data is tested along with the drawing. The scale is passed again when decoding because
    // inkedPixels relies on it to turn points into pixels.
    Data png = Renderer(scale).pngData(*s.window);
    auto image = Image::fromData(png, scale);
    // An assertion that ends the test, since the lines below dereference the image.
    ASSERT_TRUE(image) << scale;
    EXPECT_EQ(image->pixelWidth(), int(320 * scale));
    EXPECT_EQ(image->pixelHeight(), int(480 * scale));

    // Converting to nullptr gives window coordinates. The window is the root of the drawing, so
    // these are also points in the image.
    Rect heading = s.heading->convertRect(s.heading->bounds(), nullptr);
    // The same glyphs cover about four times as many pixels at 2x, so the bound grows with the
    // square of the scale: 50 at 1x, 200 at 2x.
    EXPECT_GT(inkedPixels(*image, heading), 50 * scale * scale) << "heading at " << scale;
    Rect title = s.nav->navigationBar()->titleLabel()->convertRect(s.nav->navigationBar()->titleLabel()->bounds(), nullptr);
    EXPECT_GT(inkedPixels(*image, title), 50 * scale * scale) << "bar title at " << scale;
    auto row = s.table->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(row);
    Rect rowText = row->textLabel()->convertRect(row->textLabel()->bounds(), nullptr);
    EXPECT_GT(inkedPixels(*image, rowText), 50 * scale * scale) << "row at " << scale;
    // The disclosure mark sits at the right end of the row, so only the last 22 points are
    // examined and the row's text cannot satisfy the check.
    Rect chevron = row->convertRect(Rect(row->bounds().width() - 22, 0, 22, row->bounds().height()), nullptr);
    EXPECT_GT(inkedPixels(*image, chevron), 10 * scale * scale) << "row chevron at " << scale;
    // This strip lies below the table and the alert box. The alert's veil may darken it, but
    // evenly, so no pixel may stand apart from the first.
    Rect below = Rect(0, 400, 320, 80);
    EXPECT_EQ(inkedPixels(*image, below), 0) << "the empty part of the screen is even";

    if (scale == 2) {
      zvtest::TempDir out;
      EXPECT_TRUE(image->writePng(out.path() / "renderer-sample@2x.png"));
    }
  }
}

TEST(Renderer, AlertBoxCarriesTitleMessageAndButtons) {
  SmallScreen s;
  auto image = Renderer(1).render(*s.window);
  ASSERT_TRUE(image);
  ASSERT_EQ(s.alert->buttons().size(), 2u);
  for (auto& button : s.alert->buttons()) {
    Rect r = button->convertRect(button->bounds(), nullptr);
    // The inset of 4 points keeps the button's outline and rounded corners out of the region, so
    // the ink must come from the title.
    EXPECT_GT(inkedPixels(*image, r.insetBy(4, 4)), 30) << button->currentTitle();
  }
  // Dimmed: the white content under the alert's veil is no longer white.
  Pixel under = image->pixelAt(5, 460);
  // The two bounds bracket a partial veil: a black one at 40 percent, for example, would leave 255
  // * 0.6 = 153. An undimmed white fails the first check and a nearly opaque veil the second.
  EXPECT_LT(under.r, 200);
  EXPECT_GT(under.r, 100);
}

// Ink outside the label's frame when a label sized by measurement is drawn.
TEST(Renderer, LabelSizedByMeasurementHoldsItsText) {
  // The single-line cases carry width 0, which sets no limit on the line; the others wrap at their
  // width, and 0 lines puts no limit on their number.
  struct Case {
    const char* text;
    Font font;
    int lines;
    double width;
    TextAlignment alignment;
  } cases[] = {
      {"Quick brown fox", Font::systemFont(17), 1, 0, TextAlignment::Left},
      {"Jumps over the lazy dog, quietly, at night. gjpqy", Font::named("Georgia", 15), 0, 120, TextAlignment::Center},
      {"Déjà vu — ÅÇÉ", Font::named("Arial-BoldMT", 22), 1, 0, TextAlignment::Right},
      {"Three short lines\nof plain text\nhere", Font::named("Courier", 13), 0, 300, TextAlignment::Left},
  };
  for (double scale : {1.0, 2.0}) {
    for (const auto& c : cases) {
      auto container = std::make_shared<View>(Rect(0, 0, 360, 200));
      container->backgroundColor = Color::whiteColor();
      auto label = std::make_shared<Label>(Rect(20, 20, c.width, 0));
      label->text = c.text;
      label->font = c.font;
      label->numberOfLines = c.lines;
      label->textAlignment = c.alignment;
      // The label's own measurement must agree with measureText, and the frame is then set to
      // exactly that size. The drawing below therefore has no slack: any disagreement between
      // measuring and drawing shows up as ink outside.
      Size fit = label->sizeThatFits(Size{c.width, 0});
      EXPECT_EQ(fit, measureText(c.text, c.font, c.lines == 1 ? 0 : c.width, label->lineBreakMode, c.lines));
      label->setFrame(Rect(20, 20, fit.width, fit.height));
      container->addSubview(label);
      auto image = Renderer(scale).render(*container);
      ASSERT_TRUE(image);
      Rect frame = label->frame();
      int inside = 0, outside = 0;
      for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
          // Anything but pure white counts, down to the faintest antialiased edge. A pixel is
          // placed by its centre: column 40 at 2x is at (40 + 0.5) / 2 = 20.25, just inside a
          // frame that starts at 20.
          if (image->pixelAt(x, y) == Pixel{255, 255, 255, 255}) continue;
          (frame.contains({(x + 0.5) / scale, (y + 0.5) / scale}) ? inside : outside)++;
        }
      // Guards the check after it, which a label that drew nothing would pass.
      EXPECT_GT(inside, 20) << c.text << " at " << scale;
      EXPECT_EQ(outside, 0) << c.text << " at " << scale;
    }
  }
}

TEST(Renderer, ImageViewPlacesImageByContentMode) {
  // A 20 x 10 red image in a 40 x 40 view on white; probes: top-left corner,
  // the middle, a point above the middle, the middle of the left edge.
  struct Case {
    // The view covers 10 to 50 both ways. Aspect fit doubles the picture to 40 x 20, leaving it at
    // y 20 to 40, so it misses the corner and (30, 17) but meets the left edge. Aspect fill takes
    // it to 80 x 40 and covers all four probes. Centred it keeps its size at x 20 to 40, y 25 to
    // 35, and holds only the middle; at the top left it ends at x 30, y 20, and holds only the
    // corner.
    ContentMode mode;
    bool corner, middle, aboveMiddle, leftEdge;
  } cases[] = {
      {ContentMode::ScaleToFill, true, true, true, true},
      {ContentMode::ScaleAspectFit, false, true, false, true},
      {ContentMode::ScaleAspectFill, true, true, true, true},
      {ContentMode::Center, false, true, false, false},
      {ContentMode::TopLeft, true, false, false, false},
  };
  auto red = solidImage(Size{20, 10}, Color::red());
  for (const auto& c : cases) {
    auto container = std::make_shared<View>(Rect(0, 0, 60, 60));
    container->backgroundColor = Color::whiteColor();
    auto view = std::make_shared<ImageView>(red);
    view->setFrame(Rect(10, 10, 40, 40));
    view->contentMode = c.mode;
    // Cuts the 80 point wide picture of the aspect fill case to the view's 40.
    view->clipsToBounds = true;
    container->addSubview(view);
    auto image = Renderer(1).render(*container);
    auto isRed = [&](int x, int y) { return image->pixelAt(x, y) == Pixel{255, 0, 0, 255}; };
    EXPECT_EQ(isRed(11, 11), c.corner) << int(c.mode);
    EXPECT_EQ(isRed(30, 30), c.middle) << int(c.mode);
    EXPECT_EQ(isRed(30, 17), c.aboveMiddle) << int(c.mode);
    EXPECT_EQ(isRed(11, 30), c.leftEdge) << int(c.mode);
    EXPECT_FALSE(isRed(5, 5)) << "nothing outside the view, " << int(c.mode);
  }
}

TEST(Renderer, DrawsAlphaClippingCornersBordersAndTransforms) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  root->backgroundColor = Color::black();

  auto faded = std::make_shared<View>(Rect(0, 0, 20, 20));
  faded->backgroundColor = Color::whiteColor();
  // White at half strength over black gives 255 * 0.5 = 127.5, hence the check for 128 with a
  // tolerance of 2 for rounding.
  faded->alpha = 0.5;
  auto hidden = std::make_shared<View>(Rect(20, 0, 20, 20));
  hidden->backgroundColor = Color::red();
  hidden->hidden = true;
  auto clipper = std::make_shared<View>(Rect(40, 0, 20, 20));
  clipper->clipsToBounds = true;
  // Reaches to (80, 40) in the root while its parent ends at (60, 20), so (50, 30) is green unless
  // the clip works.
  auto overflowing = std::make_shared<View>(Rect(0, 0, 40, 40));
  overflowing->backgroundColor = Color::green();
  clipper->addSubview(overflowing);
  auto rounded = std::make_shared<View>(Rect(0, 40, 40, 40));
  rounded->backgroundColor = Color::whiteColor();
  // The corner circle is centred at (15, 55) in the root. The probe at (1, 41) has its pixel
  // centre about 19 points from there, beyond the radius of 15, so the black root must show.
  rounded->layer.cornerRadius = 15;
  rounded->layer.borderWidth = 3;
  rounded->layer.borderColor = Color::blue();
  // A 40 x 4 bar turned a quarter about its centre stands 4 wide and 40 high.
  auto turned = std::make_shared<View>(Rect(50, 58, 40, 4));
  // The centre is (70, 60), so after the turn the bar covers x 68 to 72 and y 40 to 80. The probes
  // near both ends fall inside that, and (55, 60) lies where only the unturned bar would be.
  turned->backgroundColor = Color::red();
  turned->transform = AffineTransform::rotation(M_PI / 2);
  auto collapsed = std::make_shared<View>(Rect(0, 90, 10, 10));
  collapsed->backgroundColor = Color::red();
  // The determinant is 0, so drawTree skips the view before handing the matrix to Cairo. A matrix
  // that cannot be inverted would put the Cairo context into an error state, and render would
  // return no image for the whole tree.
  collapsed->transform = AffineTransform::scale(0, 1);
  auto shadowed = std::make_shared<View>(Rect(80, 0, 10, 10));
  shadowed->backgroundColor = Color::whiteColor();
  shadowed->layer.shadowColor = Color::red();
  shadowed->layer.shadowOpacity = 1;
  shadowed->layer.shadowOffset = Size{0, 6};
  // With radius 0 drawShadow makes a single box with no widening, at full opacity: solid red at y
  // 6 to 16. The view covers its upper part down to 10, which leaves y 14 red and y 5 white.
  shadowed->layer.shadowRadius = 0;
  for (auto& v : {faded, hidden, clipper, rounded, turned, collapsed, shadowed}) root->addSubview(v);

  auto image = Renderer(1).render(*root);
  ASSERT_TRUE(image);
  Pixel half = image->pixelAt(10, 10);
  EXPECT_NEAR(half.r, 128, 2);
  EXPECT_EQ(image->pixelAt(30, 10), (Pixel{0, 0, 0, 255})) << "hidden";
  EXPECT_EQ(image->pixelAt(50, 10), (Pixel{0, 255, 0, 255})) << "inside the clip";
  EXPECT_EQ(image->pixelAt(50, 30), (Pixel{0, 0, 0, 255})) << "cut by the clip";
  EXPECT_EQ(image->pixelAt(1, 41), (Pixel{0, 0, 0, 255})) << "rounded corner";
  EXPECT_EQ(image->pixelAt(20, 41), (Pixel{0, 0, 255, 255})) << "border";
  EXPECT_EQ(image->pixelAt(20, 60), (Pixel{255, 255, 255, 255})) << "inside the border";
  EXPECT_EQ(image->pixelAt(70, 42), (Pixel{255, 0, 0, 255})) << "turned bar, top";
  EXPECT_EQ(image->pixelAt(70, 77), (Pixel{255, 0, 0, 255})) << "turned bar, bottom";
  EXPECT_EQ(image->pixelAt(55, 60), (Pixel{0, 0, 0, 255})) << "turned bar, old left end";
  EXPECT_EQ(image->pixelAt(5, 95), (Pixel{0, 0, 0, 255})) << "a collapsed transform draws nothing";
  EXPECT_EQ(image->pixelAt(85, 14), (Pixel{255, 0, 0, 255})) << "shadow below the view";
  EXPECT_EQ(image->pixelAt(85, 5), (Pixel{255, 255, 255, 255})) << "the view over its shadow";
}

// A faded view is drawn through a group of its own; all its tree may reach
// must come through it, whatever reaches past the faded view's bounds.
class Spill : public View {
 public:
  ZV_CLASS_NAME(Spill, View)
  using View::View;
};

TEST(Renderer, FadedViewShowsAllItsTreeReaches) {
  // Draws 30 points to the left of the view's own origin. In a Spill placed at the faded view's
  // origin, x 40, the white square lands at x 10 to 20 in the root.
  Renderer::registerDrawer<Spill>([](Spill&, Painter& p) { p.fillRect(Rect(-30, 0, 10, 10), Color::whiteColor()); });
  // The builders below hold this by reference, so they must not be kept beyond the test.
  auto white = [](Rect frame) {
    auto v = std::make_shared<View>(frame);
    v->backgroundColor = Color::whiteColor();
    return v;
  };
  struct Case {
    const char* what;
    std::function<void(View& faded)> build;
    Point probe;  // in the root, outside the faded view's 20 x 20 at (40, 40)
  } cases[] = {
      {"a subview past the bounds", [&](View& f) { f.addSubview(white(Rect(-30, 0, 10, 10))); }, {15, 45}},
      {"a turned subview",
       [&](View& f) {
         // Centred at (10, 10) in the faded view, the turned bar stands at y -10 to 30 there, or
         // 30 to 70 in the root. The probe at y 32 is above the faded view's top edge of 40.
         auto bar = white(Rect(-10, 8, 40, 4));
         bar->transform = AffineTransform::rotation(M_PI / 2);
         f.addSubview(bar);
       },
       {50, 32}},
      {"a picture filling past its view",
       [&](View& f) {
         // Filling a 10 x 10 view with a 40 x 10 picture needs no enlargement, so the picture
         // stays 40 wide and, centred, covers x 30 to 70 in the root. No view here clips, so (32,
         // 50) must be painted.
         auto picture = std::make_shared<ImageView>(solidImage(Size{40, 10}, Color::whiteColor()));
         picture->setFrame(Rect(5, 5, 10, 10));
         picture->contentMode = ContentMode::ScaleAspectFill;
         f.addSubview(picture);
       },
       {32, 50}},
      {"a subview's shadow",
       [&](View& f) {
         // The view has no background, so only its shadow is seen. Moved down by 30, it covers y
         // 70 to 90 in the root.
         auto v = std::make_shared<View>(Rect(0, 0, 20, 20));
         v->layer.shadowColor = Color::whiteColor();
         v->layer.shadowOpacity = 1;
         v->layer.shadowOffset = Size{0, 30};
         v->layer.shadowRadius = 0;
         f.addSubview(v);
       },
       {50, 75}},
      {"a drawer of the app's own", [&](View& f) { f.addSubview(std::make_shared<Spill>(Rect(0, 0, 20, 20))); },
       {15, 45}},
      {"the faded view partly off-screen", [&](View& f) { f.setFrame(Rect(-10, 90, 20, 20)); }, {5, 95}},
  };
  for (double scale : {1.0, 2.0})
    for (const auto& c : cases) {
      auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
      root->backgroundColor = Color::black();
      auto faded = std::make_shared<View>(Rect(40, 40, 20, 20));
      faded->alpha = 0.5;
      faded->backgroundColor = Color::whiteColor();
      root->addSubview(faded);
      // Runs after the defaults are set, so a case may also replace the faded view's frame, as the
      // off-screen one does. That case adds no subview, which lets drawTree bound its group by the
      // view's own box.
      c.build(*faded);
      auto image = Renderer(scale).render(*root);
      ASSERT_TRUE(image);
      Pixel p = image->pixelAt(int(c.probe.x * scale), int(c.probe.y * scale));
      // White at half strength over black is about 128. A reading near 0 would mean the group cut
      // the ink off, and one near 255 that it was painted without the fading.
      EXPECT_NEAR(p.r, 128, 2) << c.what << " at " << scale;
    }
}

// A faded view that draws nothing but its own background and border (a
// list row's faded backdrop) is grouped within its own box rather than the
// whole screen; the pixels must be those of the screen-sized group, which
// a faded view holding anything still takes (here an empty hidden view).
TEST(Renderer, FadedPlainViewDrawsAsThroughAWholeScreenGroup) {
  // The fractional frame exercises the rounding of the group's box. With the parent's offset of
  // (5.5, 3) its x range at 1x is 15.8 to 49.25, which drawTree widens to 14 to 51, so the partly
  // covered edge pixels stay inside the clip.
  struct Case {
    const char* what;
    std::function<void(View& faded)> shape;
  } cases[] = {
      {"on whole points", [](View&) {}},
      {"on fractions of a point", [](View& f) { f.setFrame(Rect(10.3, 20.7, 33.45, 17.2)); }},
      {"rounded, with a border",
       [](View& f) {
         // Rounded corners and a border of 1.5 points leave many partly covered pixels, where a
         // difference in blending between the two groups would show first.
         f.layer.cornerRadius = 6;
         f.layer.borderWidth = 1.5;
         f.layer.borderColor = Color::rgba(0.1, 0.8, 0.2);
       }},
      {"turned", [](View& f) { f.transform = AffineTransform::rotation(0.4); }},
      {"clipping, with a shadow",
       [](View& f) {
         f.clipsToBounds = true;
         // drawTree paints a view's own shadow before it sets the clip and pushes the group. With
         // radius 3 the widest of the four boxes reaches 1.5 points past the view, so clipping to
         // the box any earlier could cut it.
         f.layer.shadowColor = Color::whiteColor();
         f.layer.shadowOpacity = 0.8;
         f.layer.shadowRadius = 3;
       }},
      {"partly off-screen", [](View& f) { f.setFrame(Rect(-12.5, 70, 40, 40)); }},
  };
  auto draw = [](double scale, const Case& c, bool holdsAView) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    root->backgroundColor = Color::rgba(0.2, 0.3, 0.9);
    // Inside a faded, moved parent too: its group is the screen's, the child's its own box.
    auto parent = std::make_shared<View>(Rect(5.5, 3, 90, 90));
    parent->alpha = 0.8;
    root->addSubview(parent);
    auto faded = std::make_shared<View>(Rect(20, 30, 40, 24));
    // This colour's alpha, the view's and the parent's multiply to 0.9 * 0.7 * 0.8 = 0.504, so
    // each step of the nested blending shows in the result.
    faded->backgroundColor = Color::rgba(0.9, 0.6, 0.1, 0.9);
    faded->alpha = 0.7;
    parent->addSubview(faded);
    c.shape(*faded);
    if (holdsAView) {
      auto nothing = std::make_shared<View>(Rect(0, 0, 1, 1));
      // drawTree returns at once for a hidden view, so it adds no ink; its presence in the subview
      // list alone is what turns the bounded group off.
      nothing->hidden = true;
      faded->addSubview(nothing);
    }
    return Renderer(scale).render(*root);
  };
  for (double scale : {1.0, 2.0})
    for (const auto& c : cases) {
      auto bounded = draw(scale, c, false), whole = draw(scale, c, true);
      ASSERT_TRUE(bounded && whole) << c.what;
      int differing = 0;
      for (int y = 0; y < bounded->pixelHeight(); ++y)
        for (int x = 0; x < bounded->pixelWidth(); ++x)
          if (bounded->pixelAt(x, y) != whole->pixelAt(x, y)) ++differing;
      // No tolerance: both drawings run the same fills and blends and differ only in how far the
      // group extends.
      EXPECT_EQ(differing, 0) << c.what << " at " << scale;
    }
}

// A line taller than its label sits centred on it, past both edges.
TEST(Renderer, FadedLabelKeepsTheLineItsHeightCannotHold) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 70));
  root->backgroundColor = Color::black();
  // The label is 4 points high, at y 28 to 32, while its 40 point text needs far more. If its
  // group were bounded by the label's box, as for a plain view, ink would survive only from about
  // y 27 to 33.
  auto label = std::make_shared<Label>(Rect(10, 28, 80, 4));
  label->text = "WWgg";
  label->font = Font::systemFont(40);
  label->textColor = Color::whiteColor();
  label->alpha = 0.5;
  root->addSubview(label);
  auto image = Renderer(1).render(*root);
  ASSERT_TRUE(image);
  // The two regions keep 6 points away from the label on either side. Half-strength white on black
  // differs by about 128 per channel, well over the threshold of inkedPixels.
  EXPECT_GT(inkedPixels(*image, Rect(10, 0, 80, 22)), 20) << "above the label";
  EXPECT_GT(inkedPixels(*image, Rect(10, 38, 80, 30)), 20) << "below the label";
}

class Badge : public View {
 public:
  ZV_CLASS_NAME(Badge, View)
  using View::View;
};
class FancyLabel : public Label {
 public:
  ZV_CLASS_NAME(FancyLabel, Label)
  using Label::Label;
};
// Has no drawer registered, unlike FancyLabel, so the lookup must fall back to the one for its
// base class.
class PlainLabel : public Label {
 public:
  ZV_CLASS_NAME(PlainLabel, Label)
  using Label::Label;
};

TEST(Renderer, DrawersRegisteredForAClassApplyToItAndItsSubclasses) {
  // Registering also clears the remembered type lookups, so a class already met by an earlier
  // drawing is matched again with the new drawer taken into account.
  Renderer::registerDrawer<Badge>([](Badge& badge, Painter& p) {
    p.fillRect(Rect(0, 0, badge.frame().width(), badge.frame().height()), Color::green());
  });
  // The standard drawers are registered before this one is stored, and the lookup runs from the
  // latest entry back. A FancyLabel therefore meets this drawer before the one for Label, though
  // it matches both.
  Renderer::registerDrawer<FancyLabel>(
      [](FancyLabel&, Painter& p) { p.fillRect(Rect(0, 0, 4, 4), Color::blue()); });

  auto root = std::make_shared<View>(Rect(0, 0, 90, 30));
  root->backgroundColor = Color::whiteColor();
  root->addSubview(std::make_shared<Badge>(Rect(0, 0, 30, 30)));
  auto fancy = std::make_shared<FancyLabel>(Rect(30, 0, 30, 30));
  fancy->text = "WWW";
  auto plain = std::make_shared<PlainLabel>(Rect(60, 0, 30, 30));
  plain->text = "WWW";
  root->addSubview(fancy);
  root->addSubview(plain);
  auto image = Renderer(1).render(*root);
  EXPECT_EQ(image->pixelAt(15, 15), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(image->pixelAt(31, 1), (Pixel{0, 0, 255, 255}));
  // Starts at y 6 to leave out the 4 x 4 blue square. Had the label's drawer run as well, the text
  // would show here.
  EXPECT_EQ(inkedPixels(*image, Rect(30, 6, 30, 24)), 0) << "the later drawer replaces the label's text";
  EXPECT_GT(inkedPixels(*image, Rect(60, 0, 30, 30)), 10) << "a label subclass without its own drawer is a label";
}


std::shared_ptr<TextField> field(Rect frame, const std::string& text, bool secure = false) {
  auto f = std::make_shared<TextField>(frame);
  f->borderStyle = TextBorderStyle::RoundedRect;
  f->text = text;
  f->secureTextEntry = secure;
  return f;
}

// Pixels of a region whose colour is darker than mid grey.
int darkPixels(const Image& image, Rect r) {
  // Takes points as pixels, so it suits images drawn at scale 1 only.
  int dark = 0;
  for (int y = int(r.minY()); y < int(r.maxY()); ++y)
    for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
      Pixel p = image.pixelAt(x, y);
      // The comparison yields 0 or 1 and is added as such. A pixel counts when its channels
      // average below 100: a grey of 99 sums to 297 and counts, one of 100 does not.
      dark += p.r + p.g + p.b < 3 * 100;
    }
  return dark;
}

TEST(Renderer, TextFieldsShowTextPlaceholderOrBullets) {
  auto root = std::make_shared<View>(Rect(0, 0, 200, 160));
  root->backgroundColor = Color::whiteColor();
  // Seven characters against the seven bullets of the next field. Both have the same size and x
  // and differ only in y, 10 against 50, so their pixels must agree row by row.
  auto secure = field(Rect(10, 10, 180, 31), "hunter2", true);
  auto bullets = field(Rect(10, 50, 180, 31), "\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
  auto placeholder = field(Rect(10, 90, 180, 31), "");
  placeholder->placeholder = "Your name";
  auto plain = field(Rect(10, 125, 180, 31), "Your name");
  for (auto& f : {secure, bullets, placeholder, plain}) root->addSubview(f);
  auto image = Renderer(1).render(*root);
  ASSERT_TRUE(image);

  for (int y = 0; y < 31; ++y)
    for (int x = 10; x < 190; ++x)
      ASSERT_EQ(image->pixelAt(x, 10 + y), image->pixelAt(x, 50 + y)) << "a secure field draws bullets, at " << x;
  // The regions start 4 points in from the left and 3 from the top of each field to leave out the
  // border. Both fields hold the same words, so the difference in darkness comes from placeholder
  // against text.
  EXPECT_GT(darkPixels(*image, Rect(14, 128, 170, 25)), 30) << "text is dark";
  EXPECT_EQ(darkPixels(*image, Rect(14, 93, 170, 25)), 0) << "a placeholder is light";
  EXPECT_GT(inkedPixels(*image, Rect(14, 93, 170, 25)), 0) << "but drawn";
}

// A panel of every simple control on a toolbar and tab bar, with an action
// sheet in front; each part must show something, and a switch on differs
// from one off.
TEST(Renderer, ControlsToolbarTabBarAndActionSheetDraw) {
  auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
  auto panel = std::make_shared<ViewController>();
  panel->setTitle("Settings");
  // The icon is solid black so that the tint given by the tab bar can be told from the picture's
  // own colour further down.
  panel->setTabBarItem(std::make_shared<TabBarItem>("Settings", solidImage(Size{24, 24}, Color::black()), 1));
  auto other = std::make_shared<ViewController>();
  other->setTabBarItem(std::make_shared<TabBarItem>(TabBarSystemItem::More, 2));
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({panel, other});
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();

  auto view = panel->view();
  auto on = std::make_shared<Switch>(Rect(10, 10, 94, 27));
  on->setOn(true);
  auto off = std::make_shared<Switch>(Rect(120, 10, 94, 27));
  auto slider = std::make_shared<Slider>(Rect(10, 50, 300, 23));
  slider->setValue(0.3);
  auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"Day", "Week", "Month"});
  segments->setFrame(Rect(10, 85, 300, 30));
  segments->setSelectedSegmentIndex(1);
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  spinner->setFrame(Rect(10, 125, 20, 20));
  spinner->startAnimating();
  auto dots = std::make_shared<PageControl>(Rect(60, 125, 200, 20));
  // Gives the dots a background to stand out from; a count of contrasting pixels needs one.
  dots->backgroundColor = Color::darkGray();
  dots->setNumberOfPages(4);
  dots->setCurrentPage(1);
  auto toolbar = std::make_shared<Toolbar>(Rect(0, 160, 320, 44));
  toolbar->setItems({std::make_shared<BarButtonItem>("Edit", BarButtonItemStyle::Bordered, [] {}),
                     std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace, [] {}),
                     std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [] {})});
  for (std::shared_ptr<View> v : std::vector<std::shared_ptr<View>>{on, off, slider, segments, spinner, dots, toolbar})
    view->addSubview(v);
  auto sheet = std::make_shared<ActionSheet>("Share this", nullptr, "Cancel", "Delete",
                                             std::vector<std::string>{"E-mail"});
  sheet->showInView(view);

  auto image = Renderer(2).render(*window);
  ASSERT_TRUE(image);
  zvtest::TempDir out;
  if (auto path = out.path() / "renderer-controls@2x.png"; !image->writePng(path))
    ADD_FAILURE() << "could not write " << path;
  auto windowRect = [](const std::shared_ptr<View>& v) { return v->convertRect(v->bounds(), nullptr); };
  // The switch that is off is not in this list; it is compared with the other one below.
  for (std::shared_ptr<View> v : std::vector<std::shared_ptr<View>>{on, slider, segments, spinner, dots, toolbar})
    EXPECT_GT(inkedPixels(*image, windowRect(v)), 40) << v->className();
  // Drawn as roots, both switches lose their frame origins, so the different x positions play no
  // part. They are of equal size, and what remains to differ is their state.
  auto onImage = Renderer(1).render(*on), offImage = Renderer(1).render(*off);
  EXPECT_NE(onImage->pngData(), offImage->pngData());

  EXPECT_GT(inkedPixels(*image, windowRect(sheet).insetBy(0, 100)), 1000) << "the sheet's buttons";

  // The tab bar lies under the sheet; drawn alone it shows its slots.
  auto tabBar = tabs->tabBar();
  auto bar = Renderer(2).render(*tabBar);
  ASSERT_TRUE(bar);
  // The tab bar is the root of this second image, so rectangles are converted to the bar and not
  // to the window, whose coordinates would point elsewhere.
  auto slotRect = [&](std::size_t i) { return tabBar->buttonAt(i)->convertRect(tabBar->buttonAt(i)->bounds(), tabBar.get()); };
  Rect icon = tabBar->buttonAt(0)->imageView()->convertRect(tabBar->buttonAt(0)->imageView()->bounds(), tabBar.get());
  Pixel centre = bar->pixelAt(int(icon.midX() * 2), int(icon.midY() * 2));
  // An untinted black icon would have no blue, and a white one would fail the limit on red that
  // follows, so the pair of checks admits only a bluish colour.
  EXPECT_GT(centre.b, 200) << "the selected tab's icon is tinted blue, not drawn black";
  EXPECT_LT(centre.r, 150);
  EXPECT_GT(inkedPixels(*bar, slotRect(0)), 40) << "the Settings slot";
  EXPECT_GT(inkedPixels(*bar, slotRect(1)), 40) << "the More slot draws its dots";
  // Dismissed before the test ends, so that the sheet is not left showing for later tests.
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
}


TEST(Renderer, StretchableButtonBackgroundKeepsItsCaps) {
  // 25 wide: 12 red, one green column, 12 blue.
  BitmapContext context(Size{25, 10});
  context.fillRect(Rect(0, 0, 12, 10), Color::red());
  context.fillRect(Rect(12, 0, 1, 10), Color::green());
  context.fillRect(Rect(13, 0, 12, 10), Color::blue());
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 100, 30));
  // The caps of 12 points stay as they are at both ends, and the single green column is drawn out
  // over the remaining 100 - 24 = 76 points. At 2x the left cap ends at pixel 24 and the right one
  // begins at 176, so the probes at 10, 100 and 190 fall into red, green and blue.
  button->setBackgroundImage(context.image()->stretchable(12, 0));
  auto image = Renderer(2).render(*button);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelAt(10, 30), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(image->pixelAt(100, 30), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(image->pixelAt(190, 30), (Pixel{0, 0, 255, 255}));
}

TEST(Renderer, TruncatedLabelStaysInsideItsFrame) {
  auto container = std::make_shared<View>(Rect(0, 0, 200, 60));
  container->backgroundColor = Color::whiteColor();
  auto label = std::make_shared<Label>(Rect(20, 20, 90, 20));
  label->text = "A caption much too long for its label";
  container->addSubview(label);
  auto image = Renderer(1).render(*container);
  int outside = 0;
  // Walks the 200 x 60 container at scale 1, where a pixel's centre is its index plus 0.5 in
  // points.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (!label->frame().contains({x + 0.5, y + 0.5})) outside += image->pixelAt(x, y) != Pixel{255, 255, 255, 255};
  EXPECT_EQ(outside, 0);
  // The label ends at x 110, so this region is its last 15 points. The bound is low because the
  // dots are only a few pixels.
  EXPECT_GT(inkedPixels(*image, Rect(95, 20, 15, 20)), 3) << "the ellipsis at the end";
}

// A render hands over the frame it drew rather than a copy of it: each is
// a frame of its own, which a later render or a context drawn after its
// picture was taken leaves as it was.
TEST(Renderer, EachRenderKeepsTheFrameItDrew) {
  auto window = std::make_shared<View>(Rect(0, 0, 40, 30));
  window->backgroundColor = Color{1, 0, 0, 1};
  auto red = Renderer(2).render(*window);
  // The same view is drawn again in another colour; if the two renders shared pixels, the first
  // image would turn blue.
  window->backgroundColor = Color{0, 0, 1, 1};
  auto blue = Renderer(2).render(*window);
  ASSERT_TRUE(red && blue);
  EXPECT_EQ(red->pixelWidth(), 80);
  EXPECT_EQ(red->pixelHeight(), 60);
  EXPECT_EQ(red->scale(), 2);
  // The far corner pixel, to show that the fill reaches the end of the 80 x 60 frame.
  EXPECT_EQ(red->pixelAt(79, 59), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(blue->pixelAt(0, 0), (Pixel{0, 0, 255, 255}));

  BitmapContext context(Size{10, 10}, 1);
  context.fillRect(Rect(0, 0, 10, 10), Color{0, 1, 0, 1});
  auto green = context.takeImage();
  ASSERT_TRUE(green);
  EXPECT_FALSE(context.isValid());
  // Drawing into a context that has given up its picture must leave that picture alone, which the
  // green pixel below confirms.
  context.fillRect(Rect(0, 0, 10, 10), Color{1, 0, 0, 1});
  EXPECT_EQ(green->pixelAt(5, 5), (Pixel{0, 255, 0, 255}));
  EXPECT_FALSE(context.takeImage()) << "a context whose picture was taken has none left";
}

TEST(Renderer, ViewWithoutAreaGivesNoImage) {
  // A width of 0 is enough to leave no area, whatever the height. render returns nullptr then, and
  // pngData turns that into empty data.
  auto empty = std::make_shared<View>(Rect(0, 0, 0, 40));
  EXPECT_FALSE(Renderer(1).render(*empty));
  EXPECT_TRUE(Renderer(1).pngData(*empty).empty());
}

TEST(Renderer, PhoneMoreListDrawsTabIconsDarkOnItsWhiteRows) {
  // A white icon on white rows would be invisible if drawn in its own colour, so a dark pixel at
  // its centre proves that the list recolours it.
  BitmapContext white(Size{30, 30});
  white.fillRect(Rect(0, 0, 30, 30), Color::whiteColor());
  auto icon = white.image();
  auto window = std::make_shared<Window>();
  auto tabs = std::make_shared<TabBarController>();
  std::vector<std::shared_ptr<ViewController>> screens;
  // Seven tabs are too many for the bar, which puts the later ones behind the More tab; the sixth
  // is therefore looked for in that list.
  for (int i = 1; i <= 7; ++i) {
    auto screen = std::make_shared<ViewController>();
    screen->setTitle("Tab" + std::to_string(i));
    screen->tabBarItem()->image = icon;
    screens.push_back(screen);
  }
  tabs->setViewControllers(screens);
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();
  Driver driver;
  // The tap comes before the drawing, since the list of remaining tabs is what the picture has to
  // show.
  ASSERT_TRUE(driver.tap("More"));
  auto label = driver.findText("Tab6");
  ASSERT_TRUE(label);
  // The text is found as a label somewhere inside the row, so the climb goes up to the enclosing
  // cell. It ends with null when there is none, which the assertion after the loop catches.
  auto cell = label->superview();
  while (cell && !std::dynamic_pointer_cast<TableViewCell>(cell)) cell = cell->superview();
  ASSERT_TRUE(cell);
  auto iconView = std::dynamic_pointer_cast<TableViewCell>(cell)->imageView();
  Rect r = iconView->convertRect(iconView->bounds(), window.get());
  // An icon view without area would put the probe on some unrelated pixel.
  ASSERT_FALSE(r.isEmpty());
  auto image = Renderer(1).render(*window);
  Pixel p = image->pixelAt(static_cast<int>(r.midX()), static_cast<int>(r.midY()));
  // All three channels must be low: a blue tint like that of a selected tab would pass on red but
  // fail on blue.
  EXPECT_LT(p.r, 128);
  EXPECT_LT(p.g, 128);
  EXPECT_LT(p.b, 128);
}

}  // namespace
}  // namespace platform

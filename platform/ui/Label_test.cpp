/*
 * Checks sizeToFit on one label under line limits of 1, 0 and 2, then with empty text.
 */
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Label, SizeToFitWrapsAtItsWidthOnlyWhenItMayUseMoreLines) {
  auto label = std::make_shared<Label>(Rect(0, 0, 100, 10));
  label->text = "a fairly long text that cannot fit on one line of a hundred points";
  label->sizeToFit();
  Size oneLine = label->frame().size;
  EXPECT_GT(oneLine.width, 100);
  // The first fit widened the frame past 100, and wrapping reads the current width, so it is set
  // back first.
  label->setFrame(Rect(0, 0, 100, 10));
  label->numberOfLines = 0;
  label->sizeToFit();
  EXPECT_LE(label->frame().width(), 100);
  EXPECT_GE(label->frame().height(), 3 * oneLine.height);
  label->setFrame(Rect(0, 0, 100, 10));
  label->numberOfLines = 2;
  label->sizeToFit();
  EXPECT_EQ(label->frame().height(), 2 * oneLine.height);
  label->text.clear();
  label->sizeToFit();
  EXPECT_EQ(label->frame().size, (Size{0, 0}));
}

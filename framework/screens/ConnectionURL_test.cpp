/*
 * Exercises both places a URL can sit: the side table for a plain screen, and the connectionURL
 * field that list and detail screens own.
 */
#include "framework/screens/ConnectionURL.h"

#include <gtest/gtest.h>

#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/AMMasterViewController.h"

namespace zv {
namespace {

TEST(ConnectionURL, PlainScreenKeepsTheAttachedURLAndAnEmptyOneChangesNothing) {
  // Made as a shared pointer because the table keeps a weak owner from weak_from_this; a screen
  // without one would read back "".
  auto screen = std::make_shared<platform::ViewController>();
  EXPECT_EQ(connectionURL(*screen), "");
  setConnectionURL(*screen, "http://example.com/icons/a.png");
  EXPECT_EQ(connectionURL(*screen), "http://example.com/icons/a.png");
  setConnectionURL(*screen, "");
  EXPECT_EQ(connectionURL(*screen), "http://example.com/icons/a.png");

  // The first screen is still alive, so this one has another address and its lookup finds no
  // entry.
  auto other = std::make_shared<platform::ViewController>();
  EXPECT_EQ(connectionURL(*other), "");
}

TEST(ConnectionURL, ListAndDetailScreensAnswerWithTheirOwn) {
  auto list = std::make_shared<AMMasterViewController>();
  auto detail = std::make_shared<AMDetailViewController>();
  setConnectionURL(*list, "http://example.com/l.png");
  setConnectionURL(*detail, "http://example.com/d.png");
  EXPECT_EQ(list->connectionURL, "http://example.com/l.png");
  EXPECT_EQ(detail->connectionURL, "http://example.com/d.png");

  // Their own feed request replaces it.
  list->connectionURL = "http://example.com/iphone/list.php";
  EXPECT_EQ(connectionURL(*list), "http://example.com/iphone/list.php");
}

}  // namespace
}  // namespace zv

// The small helpers of the framework: picking an object by class, HTTP status
// classes and finding the first responder.
#include <gtest/gtest.h>

#include "framework/helpers/ArrayType.h"
#include "framework/screens/ISActivityOverlayController.h"
#include "framework/content/StatusCodes.h"
#include "framework/helpers/ViewFirstResponder.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace zv {
namespace {

// The order of the list decides the result. The plain view stands before the label, so asking for
// View finds it first, while asking for Label passes over it and stops at the first of the two
// labels.
TEST(ArrayType, FirstObjectWithClassTakesTheFirstInstanceOrSubclassInstance) {
  auto plain = std::make_shared<platform::View>();
  auto label = std::make_shared<platform::Label>();
  auto secondLabel = std::make_shared<platform::Label>();
  auto controller = std::make_shared<ISActivityOverlayController>();
  std::vector<std::shared_ptr<platform::Responder>> objects{plain, label, controller, secondLabel};

  EXPECT_EQ(ArrayType::firstObjectWithClass<platform::Label>(objects), label);
  EXPECT_EQ(ArrayType::firstObjectWithClass<ISActivityOverlayController>(objects), controller);
  EXPECT_EQ(ArrayType::firstObjectWithClass<platform::View>(objects), plain);
  // A class with no instance in the list gives nullptr, and so does an empty list; neither is an
  // error.
  EXPECT_EQ(ArrayType::firstObjectWithClass<platform::TextField>(objects), nullptr);
  EXPECT_EQ(ArrayType::firstObjectWithClass<platform::View>(std::vector<std::shared_ptr<platform::Responder>>{}),
            nullptr);
  // A null entry is passed over and the search goes on behind it. The list here holds View
  // pointers, not Responder pointers, so the helper must accept either element type.
  std::vector<std::shared_ptr<platform::View>> withNull{nullptr, label};
  EXPECT_EQ(ArrayType::firstObjectWithClass<platform::Label>(withNull), label);
}

TEST(StatusCodes, ClassifiesEachStatus) {
  // 200 is the only status that is both exactly 200 and OK; 204 and 299 are OK only. The cases sit
  // on both sides of each boundary, such as 299 and 300, and 0, 199 and 600 belong to no class at
  // all.
  struct Case {
    int status;
    bool exactly200, ok, redirect, clientError, serverError;
  };
  const Case cases[] = {
      {0, false, false, false, false, false},   {199, false, false, false, false, false},
      {200, true, true, false, false, false},   {204, false, true, false, false, false},
      {299, false, true, false, false, false},  {300, false, false, true, false, false},
      {304, false, false, true, false, false},  {399, false, false, true, false, false},
      {400, false, false, false, true, false},  {404, false, false, false, true, false},
      {499, false, false, false, true, false},  {500, false, false, false, false, true},
      {503, false, false, false, false, true},  {599, false, false, false, false, true},
      {600, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    // Names the status in a failure message, since the five checks below look alike for every row.
    SCOPED_TRACE(c.status);
    platform::UrlResponse response;
    response.statusCode = c.status;
    EXPECT_EQ(StatusCodes::is200OK(response), c.exactly200);
    EXPECT_EQ(StatusCodes::isOK(response), c.ok);
    EXPECT_EQ(StatusCodes::isRedirect(response), c.redirect);
    EXPECT_EQ(StatusCodes::isClientError(response), c.clientError);
    EXPECT_EQ(StatusCodes::isServerError(response), c.serverError);
  }
}

// The tree is root with form and then email, and name inside form. With email focused, the search
// goes down through form and name without a match before it reaches email.
TEST(ViewFirstResponder, FindsTheFocusedViewDepthFirst) {
  auto root = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 480));
  auto form = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 200));
  auto name = std::make_shared<platform::TextField>(platform::Rect(10, 10, 200, 30));
  auto email = std::make_shared<platform::TextField>(platform::Rect(10, 50, 200, 30));
  root->addSubview(form);
  form->addSubview(name);
  root->addSubview(email);

  EXPECT_EQ(ViewFirstResponder::findFirstResponder(*root), nullptr);
  ASSERT_TRUE(email->becomeFirstResponder());
  EXPECT_EQ(ViewFirstResponder::findFirstResponder(*root), email);
  // The search covers only the tree it is given: email has the focus, but it is a sibling of form
  // and not inside it.
  EXPECT_EQ(ViewFirstResponder::findFirstResponder(*form), nullptr);
  // Moves the focus one level deeper, so finding it from root takes a search below root's direct
  // subviews.
  ASSERT_TRUE(name->becomeFirstResponder());
  EXPECT_EQ(ViewFirstResponder::findFirstResponder(*root), name);
  // The starting view itself counts, even when it has no subviews to search.
  EXPECT_EQ(ViewFirstResponder::findFirstResponder(*name), name);
  // Gives up the focus so that no field of this test still holds it at the end.
  name->resignFirstResponder();
}

}  // namespace
}  // namespace zv

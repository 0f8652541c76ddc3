// What every screen can do with Facebook: promote the app or an item on the
// user's feed, post a photo, log in, and end a posting with an alert. A
// screen class mixes it in beside platform::ViewController; the screen keeps
// each post it starts until the post reports, so a closed screen is never
// called back.
#pragma once
#include <memory>
#include <vector>

#include "framework/social/FBFeedPost.h"
#include "platform/foundation/ValueFwd.h"

namespace platform {
class Image;
class ViewController;
}  // namespace platform

namespace zv {

class ViewControllerExtension : public FBFeedPostDelegate {
 public:
  static constexpr int kPostingIndicatorTag = 1010101;

  // item: a dictionary with a "name" and an "app_store_url"; anything else
  // (null, or one lacking either) promotes the app itself.
  void postToFacebook(const platform::Value& item);
  void postImageToFacebook(const std::shared_ptr<platform::Image>& image);
  // true when already logged in with a known user id; false when a login has
  // begun (postUserCommentAfterLogin follows a success).
  bool loginUserToFacebook();
  // The fan wall, events and replies screens send the comment they held.
  virtual void postUserCommentAfterLogin() {}
  // Stops and removes the posting indicator (the subview tagged 1010101).
  void removeActivityIndicatorExtensionFromView();

  void finishedPublishingPost(FBFeedPost& post) override;
  void failedToPublishPost(FBFeedPost& post) override;
  void finishedLoginUser(FBFeedPost& post) override;
  void failedToLoginUser(FBFeedPost& post) override;

  std::size_t facebookPostsInFlight() const { return posts_.size(); }

 private:
  struct InFlight {
    std::shared_ptr<FBFeedPost> post;
    bool showsIndicator = false;
  };
  platform::ViewController* extendedScreen();
  std::shared_ptr<FBFeedPostDelegate> selfAsDelegate();
  void addPostingIndicator();
  // Lets go of the post; false when this screen did not hold it.
  bool dispose(FBFeedPost& post, bool* showedIndicator = nullptr);
  void endPosting(FBFeedPost& post, const std::string& message);

  std::vector<InFlight> posts_;
};

}  // namespace zv

// One Facebook post (or one login) in flight: logs in first when needed,
// learns the user's id and name from "me", builds the Graph request for its
// kind and reports the outcome to its delegate (weak). The screen that
// starts it keeps it until the report arrives.
#pragma once
#include <memory>
#include <string>

#include "framework/social/FacebookClient.h"

namespace platform {
class Image;
}

namespace zv {

class FBFeedPost;

class FBFeedPostDelegate {
 public:
  virtual ~FBFeedPostDelegate() = default;
  virtual void failedToPublishPost(FBFeedPost&) {}
  virtual void finishedPublishingPost(FBFeedPost&) {}
  virtual void finishedLoginUser(FBFeedPost&) {}
  // The login dialog failed or the person cancelled it.
  virtual void failedToLoginUser(FBFeedPost&) {}
};

enum FBPostType { FBPostTypeStatus = 0, FBPostTypePhoto = 1, FBPostTypeLink = 2, FBPostTypeTitle = 3 };

class FBFeedPost : public FacebookSessionDelegate,
                   public FacebookRequestDelegate,
                   public std::enable_shared_from_this<FBFeedPost> {
 public:
  static std::shared_ptr<FBFeedPost> initWithPostMessage(const std::string& message);
  static std::shared_ptr<FBFeedPost> initWithLinkPath(const std::string& url, const std::string& caption);
  // Only sets the kind; the caller sets image and caption.
  static std::shared_ptr<FBFeedPost> initWithPhoto();

  int postType = FBPostTypeStatus;
  std::string message;
  std::string caption;
  std::string url;
  std::shared_ptr<platform::Image> image;
  std::string facebookTitle;
  std::string facebookImageURL;
  std::string facebookTargetURL;
  std::weak_ptr<FBFeedPostDelegate> delegate;

  // true when already logged in with a known user id (no report follows);
  // false when a login has begun (finishedLoginUser or failedToLoginUser follows).
  bool loginUserToFacebook(const std::shared_ptr<FBFeedPostDelegate>& delegate);
  void publishPostWithDelegate(const std::shared_ptr<FBFeedPostDelegate>& delegate);
  void publishPostWithPostType(const std::shared_ptr<FBFeedPostDelegate>& delegate);

  // The Graph path and parameters this post sends.
  std::string graphPath() const;
  GraphParams graphParams() const;

  void fbDidLogin() override;
  void fbDidNotLogin(bool cancelled) override;
  void requestDidLoad(FacebookRequest& request, const platform::Value& result) override;
  void requestDidFailWithError(FacebookRequest& request, const platform::Error& error) override;

 private:
  void publish();
  void reportLoginFailure();
  bool postComment = false;
};

}  // namespace zv

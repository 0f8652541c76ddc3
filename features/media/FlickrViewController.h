// The photo-service album tab: asks flickr.php for the business's settings,
// finds the member by e-mail address (trying the second key once when the
// first finds nobody), then lists the member's photosets or galleries; a row
// opens its album in the grid or the cover flow. Every end of the chain
// stops the spinner.
#pragma once
#include <string>
#include <vector>

#include "features/media/AlbumListViewController.h"
#include "framework/content/ContentRequest.h"

namespace zv {

class FlickrViewController : public AlbumListViewController {
 public:
  ZV_CLASS_NAME(FlickrViewController, AlbumListViewController)
  enum RequestType { kMemberLookup = 0, kAlbumList = 1, kSettings = 2 };
  enum DisplayOption { kPhotosets = 1, kGalleries = 2 };

  std::vector<platform::Value> flickrArray;
  RequestType requestType = kSettings;
  std::string workingAPIKey;
  std::string userName;
  DisplayOption displayOption = kGalleries;

  // A REST request of the photo service with its arguments, the key included.
  static std::string restAddress(const std::string& method, const ContentRequest::Args& args);
  // One row's record from a photoset or a gallery of a list reply.
  static platform::Value albumFromPhotoset(const platform::Value& set, const std::string& apiKey);
  static platform::Value albumFromGallery(const platform::Value& gallery, const std::string& apiKey);

  // The reply of the step under way.
  void downloadDidFinish(const std::string& text);

 protected:
  std::vector<platform::Value>& albums() override { return flickrArray; }
  void startChain() override;
  const char* cellInterfaceFile() const override;

 private:
  void lookUpMember();
  bool settingsUnreadable_ = false;
};

}  // namespace zv

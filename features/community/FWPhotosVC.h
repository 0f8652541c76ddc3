// The photos of the wall's posts as a grid of framed thumbnails, one of the
// wall manager's three views side by side; a tap opens every photo in the
// photo viewer at the tapped one. Built by the interface file "FWPhotosVC";
// the manager hands it the posts that carry a photo.
#pragma once
#include <memory>
#include <vector>

#include "features/community/WallPostVCDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class FWPhotosVC : public platform::ViewController {
 public:
  ZV_CLASS_NAME(FWPhotosVC, ViewController)
  static constexpr const char* kInterfaceFile = "FWPhotosVC";
  FWPhotosVC();
  ~FWPhotosVC() override;
  static void registerInterfaceFile();

  std::weak_ptr<WallPostVCDelegate> delegate;
  // The posts shown, each with a photo.
  std::vector<platform::Value> list;
  std::shared_ptr<platform::ScrollView> scrollview;
  std::shared_ptr<platform::ImageView> backgroundImageView;
  int defaultDelay = 0;
  bool moreLoading = false;

  // A cell's size: 106.66 x 108 points on phones, 192 x 192 on tablets.
  static platform::Size cellSize();

  void viewDidLoad() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  // Rebuilds the grid, rows left to right, top to bottom.
  virtual void loadContents(const std::vector<platform::Value>& posts);
  void setPhotoData(const std::vector<platform::Value>&) {}
  void addThumbnailImagesButton(platform::Rect frame, int index);
  // Opens the viewer on every photo, at this one.
  void photoSliderGesture(int index);
  void showBackground(const std::shared_ptr<platform::Image>& picture);

 private:
  static std::string thumbnailAddress(const platform::Value& post);
};

}  // namespace zv

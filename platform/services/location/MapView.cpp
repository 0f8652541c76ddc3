#include "platform/services/location/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/ImageView.h"

namespace platform {
namespace {

constexpr double kSinglePinSpan = 0.01;
// Tiles kept in memory beyond those in view, so panning back shows them at once.
constexpr std::size_t kKeptTiles = 96;
// More tiles than a large screen shows; past it the region is not tiled.
constexpr int kMostVisibleTiles = 100;
// Tiles all maps together keep before the maps out of every window let
// theirs go: about two tablet screens. A screen keeps its map while the user
// is on other tabs, and each of a business's map screens would otherwise
// hold a screenful of tiles it does not show (pixels only while drawn, but a
// source may hand over decoded tiles); they come back from the disk's cache
// when it is drawn again.
constexpr std::size_t kTilesAcrossMaps = 48;

// Every map alive (main thread), so one map's new tiles can push out those
// of maps nobody sees.
std::vector<MapView*>& liveMaps() {
  static std::vector<MapView*> maps;
  return maps;
}

std::shared_ptr<MapTileSource>& defaultTileSourceSlot() {
  static std::shared_ptr<MapTileSource> source;
  return source;
}

std::string fixed(double v, int digits) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

}  // namespace

MapView::MapView() : MapView(Rect()) {}

MapView::MapView(Rect frame) : View(frame) {
  backgroundColor = Color::rgba(0.93, 0.92, 0.88);
  clipsToBounds = true;
  liveMaps().push_back(this);
  // A map left behind (a tab not chosen, a screen under another) is neither
  // laid out nor drawn, so only this lets its tiles' pixels go while it waits.
  static const bool hooked = (ImageView::alsoLetPixelsGo([] {
    for (MapView* map : liveMaps())
      if (!map->window()) map->letTilePixelsGo(nullptr);
  }), true);
  (void)hooked;
}

MapView::~MapView() {
  std::erase(liveMaps(), this);
  if (locationManager_) locationManager_->stopUpdatingLocation();
}

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const {
  CoordinateRegion r = region;
  double w = frame().width(), h = frame().height();
  if (w <= 0 || h <= 0 || r.span.latitudeDelta <= 0 || r.span.longitudeDelta <= 0) return r;
  // Shapes compare as distances on the ground: away from the equator a
  // degree of longitude is shorter than one of latitude by the cosine of the
  // latitude, as the tiles draw it, so a region a mile square fills a square
  // view rather than one a mile across and more than a mile down.
  double across = std::max(std::cos(r.center.latitude * M_PI / 180.0), 1e-6);
  double aspect = w / h;
  if (r.span.longitudeDelta * across / r.span.latitudeDelta < aspect) {
    r.span.longitudeDelta = r.span.latitudeDelta * aspect / across;
  } else {
    r.span.latitudeDelta = r.span.longitudeDelta * across / aspect;
  }
  r.span.latitudeDelta = std::min(r.span.latitudeDelta, 180.0);
  r.span.longitudeDelta = std::min(r.span.longitudeDelta, 360.0);
  return r;
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
  region_ = regionThatFits(region);
  layoutSubviews();
  if (auto d = delegate_.lock()) d->regionDidChange(*this, animated);
}

void MapView::setCenterCoordinate(Coordinate center, bool animated) {
  CoordinateRegion r = region_;
  r.center = center;
  setRegion(r, animated);
}

Point MapView::convertCoordinate(Coordinate c) const {
  double left = region_.center.longitude - region_.span.longitudeDelta / 2;
  double top = region_.center.latitude + region_.span.latitudeDelta / 2;
  return Point{(c.longitude - left) / region_.span.longitudeDelta * frame().width(),
               (top - c.latitude) / region_.span.latitudeDelta * frame().height()};
}

Coordinate MapView::convertPoint(Point p) const {
  double left = region_.center.longitude - region_.span.longitudeDelta / 2;
  double top = region_.center.latitude + region_.span.latitudeDelta / 2;
  return Coordinate{top - p.y / frame().height() * region_.span.latitudeDelta,
                    left + p.x / frame().width() * region_.span.longitudeDelta};
}

std::shared_ptr<AnnotationView> MapView::makeView(const std::shared_ptr<MapAnnotation>& a) {
  std::shared_ptr<AnnotationView> view;
  if (a != user_) {
    if (auto d = delegate_.lock()) view = d->viewForAnnotation(*this, a);
  }
  if (!view) {
    view = std::make_shared<AnnotationView>(a, a == user_ ? "UserLocation" : "Pin");
    view->canShowCallout = true;
  }
  view->annotation = a;
  return view;
}

void MapView::addAnnotation(const std::shared_ptr<MapAnnotation>& a) {
  if (!a) return;
  for (const auto& p : pins_) {
    if (p.annotation == a) return;
  }
  auto view = makeView(a);
  pins_.push_back({a, view});
  addSubview(view);
  layoutSubviews();
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& list) {
  for (const auto& a : list) addAnnotation(a);
}

void MapView::removeAnnotation(const std::shared_ptr<MapAnnotation>& a) {
  if (a == selected_) deselectAnnotation(a);
  auto it = std::find_if(pins_.begin(), pins_.end(), [&](const Pin& p) { return p.annotation == a; });
  if (it == pins_.end()) return;
  it->view->removeFromSuperview();
  reusable_.push_back(it->view);
  pins_.erase(it);
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& list) {
  for (const auto& a : list) removeAnnotation(a);
}

std::vector<std::shared_ptr<MapAnnotation>> MapView::annotations() const {
  std::vector<std::shared_ptr<MapAnnotation>> out;
  for (const auto& p : pins_) out.push_back(p.annotation);
  return out;
}

std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const std::shared_ptr<MapAnnotation>& a) const {
  for (const auto& p : pins_) {
    if (p.annotation == a) return p.view;
  }
  return nullptr;
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationView(const std::string& identifier) {
  auto it = std::find_if(reusable_.begin(), reusable_.end(),
                         [&](const auto& v) { return v->reuseIdentifier() == identifier; });
  if (it == reusable_.end()) return nullptr;
  auto view = *it;
  reusable_.erase(it);
  return view;
}

void MapView::selectAnnotation(const std::shared_ptr<MapAnnotation>& a, bool animated) {
  if (a == selected_) return;
  if (selected_) deselectAnnotation(selected_, animated);
  auto view = viewForAnnotation(a);
  if (!view) return;
  selected_ = a;
  view->selected = true;
  if (view->canShowCallout) showCallout(view);
  if (auto d = delegate_.lock()) d->didSelectAnnotationView(*this, *view);
}

void MapView::deselectAnnotation(const std::shared_ptr<MapAnnotation>& annotation, bool) {
  auto a = annotation;  // the argument may be selected_ itself
  if (!a || a != selected_) return;
  selected_.reset();
  if (callout_) callout_->removeFromSuperview();
  callout_.reset();
  auto view = viewForAnnotation(a);
  if (!view) return;
  view->selected = false;
  for (const auto& accessory : {view->leftCalloutAccessoryView, view->rightCalloutAccessoryView}) {
    if (auto control = std::dynamic_pointer_cast<Control>(accessory)) control->removeAllTargets();
  }
  if (auto d = delegate_.lock()) d->didDeselectAnnotationView(*this, *view);
}

std::vector<std::shared_ptr<MapAnnotation>> MapView::selectedAnnotations() const {
  if (!selected_) return {};
  return {selected_};
}

void MapView::showCallout(const std::shared_ptr<AnnotationView>& view) {
  callout_ = std::make_shared<View>(Rect(0, 0, 220, 48));
  callout_->backgroundColor = Color::white(0.1, 0.85);
  double x = 6;
  if (view->leftCalloutAccessoryView) {
    view->leftCalloutAccessoryView->setFrame(Rect(6, 8, 32, 32));
    callout_->addSubview(view->leftCalloutAccessoryView);
    x = 44;
  }
  auto title = std::make_shared<Label>(Rect(x, 4, 170 - x, 22));
  title->text = view->annotation->title();
  title->textColor = Color::whiteColor();
  title->font = Font::boldSystemFont(15);
  callout_->addSubview(title);
  auto subtitle = std::make_shared<Label>(Rect(x, 26, 170 - x, 18));
  subtitle->text = view->annotation->subtitle();
  subtitle->textColor = Color::whiteColor();
  subtitle->font = Font::systemFont(12);
  callout_->addSubview(subtitle);
  std::weak_ptr<MapView> weakMap = weakAs<MapView>();
  std::weak_ptr<AnnotationView> weakView = view;
  for (const auto& accessory : {view->leftCalloutAccessoryView, view->rightCalloutAccessoryView}) {
    auto control = std::dynamic_pointer_cast<Control>(accessory);
    if (!control) continue;
    std::weak_ptr<Control> weakControl = control;
    control->addTarget(ControlEvent::TouchUpInside, [weakMap, weakView, weakControl] {
      auto map = weakMap.lock();
      auto v = weakView.lock();
      auto c = weakControl.lock();
      if (!map || !v || !c) return;
      if (auto d = map->delegate_.lock()) d->calloutAccessoryControlTapped(*map, *v, *c);
    });
  }
  if (view->rightCalloutAccessoryView) {
    view->rightCalloutAccessoryView->setFrame(Rect(180, 8, 32, 32));
    callout_->addSubview(view->rightCalloutAccessoryView);
  }
  addSubview(callout_);
  layoutSubviews();
}

void MapView::tapped(AnnotationView& view) {
  if (view.annotation) selectAnnotation(view.annotation, true);
}

void MapView::zoomToFitAnnotations(bool animated) {
  if (pins_.empty()) return;
  double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
  for (const auto& p : pins_) {
    Coordinate c = p.annotation->coordinate();
    minLat = std::min(minLat, c.latitude);
    maxLat = std::max(maxLat, c.latitude);
    minLon = std::min(minLon, c.longitude);
    maxLon = std::max(maxLon, c.longitude);
  }
  CoordinateRegion r;
  r.center = {(minLat + maxLat) / 2, (minLon + maxLon) / 2};
  // A tenth of the box on each side, so no pin sits on the edge.
  r.span = {std::max(kSinglePinSpan, (maxLat - minLat) * 1.2), std::max(kSinglePinSpan, (maxLon - minLon) * 1.2)};
  setRegion(r, animated);
}

void MapView::setShowsUserLocation(bool shows) {
  if (shows == showsUser_) return;
  showsUser_ = shows;
  if (shows) {
    locationManager_ = LocationManager::create();
    locationManager_->setDelegate(std::dynamic_pointer_cast<LocationManagerDelegate>(shared_from_this()));
    locationManager_->startUpdatingLocation();
  } else {
    if (locationManager_) locationManager_->stopUpdatingLocation();
    locationManager_.reset();
    removeAnnotation(user_);
    user_->location.reset();
  }
}

bool MapView::isUserLocationVisible() const {
  if (!showsUser_ || !user_->location) return false;
  Point p = convertCoordinate(user_->coordinate());
  return Rect(0, 0, frame().width(), frame().height()).contains(p);
}

void MapView::didUpdateToLocation(LocationManager&, const Location& fix, const std::optional<Location>&) {
  if (!showsUser_) return;
  user_->location = fix;
  if (!viewForAnnotation(user_)) addAnnotation(user_);
  layoutSubviews();
  if (auto d = delegate_.lock()) d->didUpdateUserLocation(*this, fix);
}

void MapView::setDefaultTileSource(std::shared_ptr<MapTileSource> source) {
  defaultTileSourceSlot() = std::move(source);
}

std::shared_ptr<MapTileSource> MapView::defaultTileSource() { return defaultTileSourceSlot(); }

void MapView::setTileSource(std::shared_ptr<MapTileSource> source) {
  tileSource_ = std::move(source);
  requestVisibleTiles();
}

std::shared_ptr<MapTileSource> MapView::tileSource() const {
  return tileSource_ ? tileSource_ : defaultTileSourceSlot();
}

int MapView::tileZoom() const { return tiles::zoomFor(region_.span.longitudeDelta, frame().width()); }

std::vector<MapView::PlacedTile> MapView::visibleTiles() const {
  double w = frame().width(), h = frame().height();
  const CoordinateSpan& span = region_.span;
  if (!(w > 0) || !(h > 0) || !(span.latitudeDelta > 0) || !(span.longitudeDelta > 0) ||
      !std::isfinite(region_.center.latitude) || !std::isfinite(region_.center.longitude))
    return {};
  int z = tileZoom();
  int n = tiles::tileCount(z);
  double west = region_.center.longitude - span.longitudeDelta / 2;
  double east = region_.center.longitude + span.longitudeDelta / 2;
  double north = std::min(region_.center.latitude + span.latitudeDelta / 2, tiles::kMaxLatitude);
  double south = std::max(region_.center.latitude - span.latitudeDelta / 2, -tiles::kMaxLatitude);
  if (north <= south) return {};
  // Columns are not wrapped here: past the date line they go on east, and
  // only the tile asked for wraps, so both sides of the line are covered.
  int firstColumn = static_cast<int>(std::floor(tiles::tileXAt(west, z)));
  int lastColumn = static_cast<int>(std::ceil(tiles::tileXAt(east, z))) - 1;
  int firstRow = std::clamp(static_cast<int>(std::floor(tiles::tileYAt(north, z))), 0, n - 1);
  int lastRow = std::clamp(static_cast<int>(std::ceil(tiles::tileYAt(south, z))) - 1, 0, n - 1);
  if (lastColumn < firstColumn || lastRow < firstRow) return {};
  if ((lastColumn - firstColumn + 1) * (lastRow - firstRow + 1) > kMostVisibleTiles) return {};
  std::vector<PlacedTile> out;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = firstColumn; column <= lastColumn; ++column) {
      int x = column % n;
      if (x < 0) x += n;
      TileKey key{z, x, row};
      Point nw = convertCoordinate({tiles::tileLatitude(row, z), tiles::tileLongitude(column, z)});
      Point se = convertCoordinate({tiles::tileLatitude(row + 1, z), tiles::tileLongitude(column + 1, z)});
      PlacedTile tile{key, Rect(nw.x, nw.y, se.x - nw.x, se.y - nw.y), nullptr};
      if (auto it = tiles_.find(key); it != tiles_.end()) tile.image = it->second;
      out.push_back(std::move(tile));
    }
  }
  return out;
}

void MapView::requestVisibleTiles() {
  auto source = tileSource();
  if (source != tilesFrom_) {
    // Another source: what the last one brought or still owes is no longer ours.
    tilesFrom_ = source;
    ++generation_;
    tiles_.clear();
    pendingTiles_.clear();
  }
  if (!source) return;
  auto visible = visibleTiles();
  std::set<TileKey> inView;
  for (const auto& t : visible) inView.insert(t.key);
  if (tiles_.size() > kKeptTiles)
    std::erase_if(tiles_, [&](const auto& entry) { return !inView.count(entry.first); });
  letTilePixelsGo(window() ? &inView : nullptr);
  std::weak_ptr<MapView> weakMap = weakAs<MapView>();
  for (const auto& t : visible) {
    if (tiles_.count(t.key) || pendingTiles_.count(t.key)) continue;
    pendingTiles_.insert(t.key);
    source->loadTile(t.key, [weakMap, key = t.key, generation = generation_](std::shared_ptr<Image> image) {
      if (auto map = weakMap.lock()) map->tileArrived(key, generation, std::move(image));
    });
  }
}

void MapView::tileArrived(const TileKey& key, std::uint64_t generation, std::shared_ptr<Image> image) {
  if (generation != generation_) return;
  pendingTiles_.erase(key);
  tiles_[key] = std::move(image);
  releaseTilesOfMapsOutOfSight();
  setNeedsDisplay();
}

// Only what is drawn needs pixels: a tile out of view, or of a map out of
// sight, goes back to its bytes (when its source kept them) and is decoded
// again if it is drawn again.
void MapView::letTilePixelsGo(const std::set<TileKey>* keep) {
  for (auto& [key, image] : tiles_)
    if (image && image->holdsPixels() && !(keep && keep->count(key)))
      if (auto bytesOnly = image->withPixelsLetGo()) image = std::move(bytesOnly);
}

void MapView::releaseTilesOfMapsOutOfSight() const {
  std::size_t held = 0;
  for (MapView* map : liveMaps()) {
    if (map != this && !map->window()) map->letTilePixelsGo(nullptr);
    held += map->tiles_.size();
  }
  if (held <= kTilesAcrossMaps) return;
  for (MapView* map : liveMaps())
    if (map != this && !map->tiles_.empty() && !map->window()) map->tiles_.clear();
}

void MapView::requestMissingTiles() { requestVisibleTiles(); }

void MapView::layoutSubviews() {
  requestVisibleTiles();
  Rect bounds(0, 0, frame().width(), frame().height());
  for (const auto& p : pins_) {
    Point at = convertCoordinate(p.annotation->coordinate());
    Rect f = p.view->frame();
    // The pin's foot stands on the point.
    p.view->setFrame(Rect(at.x - f.width() / 2, at.y - f.height(), f.width(), f.height()));
    p.view->hidden = !bounds.contains(at);
  }
  if (callout_ && selected_) {
    auto view = viewForAnnotation(selected_);
    if (view) {
      Rect f = view->frame();
      double x = std::clamp(f.midX() - callout_->frame().width() / 2, 0.0,
                            std::max(0.0, bounds.width() - callout_->frame().width()));
      callout_->setFrame(Rect(x, std::max(0.0, f.minY() - 50), callout_->frame().width(), 48));
      callout_->hidden = view->hidden;
    }
  }
}

std::string MapView::dumpDetails() const {
  std::string type = mapType == MapType::Standard ? "standard" : mapType == MapType::Satellite ? "satellite" : "hybrid";
  return type + " " + fixed(region_.center.latitude, 6) + "," + fixed(region_.center.longitude, 6) + " span " +
         fixed(region_.span.latitudeDelta, 4) + "x" + fixed(region_.span.longitudeDelta, 4);
}

}  // namespace platform

/*
 * Gathers the registration of the features' tab screens into one plain function, so the rest of
 * the program needs no knowledge of the individual feature folders.
 */
#include "cmd/zembravaru/FeatureScreens.h"

#include "features/community/CommunityScreens.h"
#include "features/booking/BookingScreens.h"
#include "features/contact/ContactScreens.h"
#include "features/coupons/CouponScreens.h"
#include "features/events/EventsScreens.h"
#include "features/home/HomeScreens.h"
#include "features/listings/ListingsScreens.h"
#include "features/loyalty/LoyaltyScreens.h"
#include "features/media/MediaScreens.h"
#include "features/messages/MessagesScreens.h"
#include "features/music/MusicScreens.h"
#include "features/news/NewsScreens.h"
#include "features/places/PlacesScreens.h"
#include "features/restaurant/RestaurantScreens.h"
#include "features/shop/ShopScreens.h"
#include "features/tools/ToolsScreens.h"
#include "features/tweet/TweetScreens.h"
#include "features/voice/VoiceScreens.h"

// Each feature is called by name, which also makes the linker keep its code when it comes from a
// static library. Including a feature's header above is not enough: without its call here, nothing
// of it is registered. The media tab test calls this at the start of each case, so registering
// again in the same process has to be harmless.
void registerFeatureScreens() {
  zv::MessagesScreens::registerScreens();
  zv::ListingsScreens::registerScreens();
  zv::HomeScreens::registerScreens();
  zv::ContactScreens::registerScreens();
  zv::ToolsScreens::registerScreens();
  zv::CouponScreens::registerScreens();
  zv::LoyaltyScreens::registerScreens();
  zv::PlacesScreens::registerScreens();
  zv::MediaScreens::registerScreens();
  zv::NewsScreens::registerScreens();
  zv::EventsScreens::registerScreens();
  zv::RestaurantScreens::registerScreens();
  zv::VoiceScreens::registerScreens();
  zv::ShopScreens::registerScreens();
  zv::CommunityScreens::registerScreens();
  zv::BookingScreens::registerScreens();
  zv::TweetScreens::registerScreens();
  zv::MusicScreens::registerScreens();
}

/*
 * Holds the one settings object, built on first use.
 */
#include "framework/social/SocialSettings.h"

namespace zv {

SocialSettings& SocialSettings::shared() {
  static SocialSettings settings;
  return settings;
}

}  // namespace zv

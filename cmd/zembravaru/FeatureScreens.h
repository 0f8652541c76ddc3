// The feature folders' tab screens, registered with the screen factory
// before the application builds its first tab. Each feature adds its own
// registration call to FeatureScreens.cpp.
#pragma once

void registerFeatureScreens();

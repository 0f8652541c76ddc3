// Where requests' time-outs count (UrlConnection, defined beside it).
#pragma once

namespace platform {

// On: every later request's time-outs (the idle one, a synchronous wait's)
// count on the main loop's clock instead of real time, so a test that plays
// a server holding its reply moves its manual clock past the time-out once
// the server has the request, rather than waiting for it, and a slow
// machine never times out a reply the server sends. Off by default.
void setUrlTimeoutsOnTheClock(bool on);

}  // namespace platform

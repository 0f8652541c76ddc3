// What the first secure connection of a process would otherwise set up on
// the network thread, while the request it carries waits.
#pragma once
#include <future>

namespace platform {

// Reads the TLS library's configuration and builds its first client context
// (the algorithms and cipher lists it looks up once per process, several
// times the cost of any later context) on a worker thread, once per
// process: a launch calls it, so the strings bundle's connection after the
// settings' reply does not pay for them. Trust is untouched: each
// connection still builds its own context and verifies its peer. The same
// worker then starts the network thread, so the first request is handed to
// a running one. Called on the main loop's thread.
std::shared_future<void> prepareTlsOffTheMainThread();

}  // namespace platform

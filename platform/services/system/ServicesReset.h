// Puts every process-wide service back in its starting state: the phone
// profile, no recorded URLs, no simulated position, default players and
// store permissions. Test binaries call it before each test.
#pragma once

namespace platform {

void resetServicesForTesting();

}  // namespace platform

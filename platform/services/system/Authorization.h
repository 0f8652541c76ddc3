// The answer a user has given to a service's request for access (location,
// calendar). Settable by tests and the runner through each service.
#pragma once

namespace platform {

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

}  // namespace platform

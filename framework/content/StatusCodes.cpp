/*
 * Sorts a response by its status code alone, without looking at the body or headers.
 */
#include "framework/content/StatusCodes.h"

namespace zv {
namespace {
// Both ends count: 299 is still OK and 300 is already a redirect. A code of 0 falls in none of the
// four ranges.
bool within(const platform::UrlResponse& response, int first, int last) {
  return response.statusCode >= first && response.statusCode <= last;
}
}  // namespace

bool StatusCodes::is200OK(const platform::UrlResponse& response) { return response.statusCode == 200; }
bool StatusCodes::isOK(const platform::UrlResponse& response) { return within(response, 200, 299); }
bool StatusCodes::isRedirect(const platform::UrlResponse& response) { return within(response, 300, 399); }
bool StatusCodes::isClientError(const platform::UrlResponse& response) { return within(response, 400, 499); }
bool StatusCodes::isServerError(const platform::UrlResponse& response) { return within(response, 500, 599); }

}  // namespace zv

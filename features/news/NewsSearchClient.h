// What the two search clients of the news reader share: a Wrapper they own
// and its three reply handlers with their fixed English alerts. A reply
// that cannot be used (a transport failure, no text, "null", an answer of
// another shape) also posts the client's failure notification, so the news
// tab never waits for ever; each request has an overall deadline.
#pragma once
#include <memory>
#include <string>

#include "features/news/Wrapper.h"

namespace zv {

class NewsSearchClient : public WrapperDelegate, public std::enable_shared_from_this<NewsSearchClient> {
 public:
  explicit NewsSearchClient(std::string failedNotification);
  std::shared_ptr<Wrapper> httpProcessor = std::make_shared<Wrapper>();

  virtual void parseAndProcessWithResponse(const std::string& text) = 0;

  void wrapperDidRetrieveData(Wrapper& wrapper, const platform::Data& data) override;
  void wrapperDidFailWithError(Wrapper& wrapper, const platform::Error& error) override;
  void wrapperDidReceiveStatusCode(Wrapper& wrapper, int status) override;

 protected:
  // Makes this client its wrapper's delegate (once it is owned by a shared_ptr).
  void attach();
  void postFailed() const;
  // A reply that is no answer the client can read: said in an alert, then
  // the failure notification.
  void unreadableReply() const;

 private:
  std::string failedNotification_;
};

}  // namespace zv

// The running application as the platform presents it to screens: opening
// links in other apps (recorded, so tests read them and the runner prints
// them), the icon badge, the status bar's indicators, lifecycle events the
// runner sends, and remote-control (headset) events. One per process.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"

namespace platform {

inline const char* const kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackground";
inline const char* const kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForeground";
inline const char* const kApplicationWillTerminateNotification = "ApplicationWillTerminate";

enum class UrlKind { Telephone, Sms, Mail, Maps, Store, Web, Other };
const char* urlKindName(UrlKind kind);

struct OpenedUrl {
  std::string url;
  UrlKind kind = UrlKind::Other;
  bool opened = false;  // false: no app on this device takes the link
  TimePoint at{};
};

enum class RemoteControlEvent { Play, Pause, Stop, TogglePlayPause, NextTrack, PreviousTrack };

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void applicationWillTerminate() {}
};

class RemoteControlReceiver {
 public:
  virtual ~RemoteControlReceiver() = default;
  virtual void remoteControlReceivedWithEvent(RemoteControlEvent event) = 0;
};

class Application {
 public:
  enum class State { Active, Background, Terminated };

  static Application& shared();
  void reset();

  void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

  // Telephone (tel:, telprompt:) and SMS links need a device that can send
  // texts; mail, maps and web links always open; other schemes only when
  // registered. An unparseable text never opens.
  bool canOpenURL(const std::string& url) const;
  // Records the attempt and tells the listener; true when it opened.
  bool openURL(const std::string& url);
  UrlKind classify(const std::string& url) const;
  const std::vector<OpenedUrl>& openedUrls() const { return opened_; }
  void clearOpenedUrls() { opened_.clear(); }
  void setOpenUrlListener(std::function<void(const OpenedUrl&)> listener) { listener_ = std::move(listener); }
  // Hosts (and their subdomains) whose web links count as store links.
  void setStoreHosts(std::vector<std::string> hosts) { storeHosts_ = std::move(hosts); }
  // Makes an extra scheme openable, as the given kind.
  void registerScheme(const std::string& scheme, UrlKind kind) { schemes_[scheme] = kind; }

  int applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int n) { badge_ = n < 0 ? 0 : n; }
  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
  void setNetworkActivityIndicatorVisible(bool v) { networkActivity_ = v; }
  // The interface's Screen keeps the flag (it shapes the application frame).
  bool isStatusBarHidden() const;
  void setStatusBarHidden(bool hidden);

  State state() const { return state_; }
  // Lifecycle events, as the runner sends them: the delegate first, then the
  // notification. Repeating the current state does nothing.
  void sendDidEnterBackground();
  void sendWillEnterForeground();
  void sendWillTerminate();

  void beginReceivingRemoteControlEvents() { receivingRemote_ = true; }
  void endReceivingRemoteControlEvents() { receivingRemote_ = false; }
  bool isReceivingRemoteControlEvents() const { return receivingRemote_; }
  void setRemoteControlReceiver(std::weak_ptr<RemoteControlReceiver> r) { remoteReceiver_ = std::move(r); }
  // Delivered on the main loop; false when nobody is receiving.
  bool sendRemoteControlEvent(RemoteControlEvent event);

 private:
  Application() = default;
  std::weak_ptr<ApplicationDelegate> delegate_;
  std::vector<OpenedUrl> opened_;
  std::function<void(const OpenedUrl&)> listener_;
  std::vector<std::string> storeHosts_;
  std::map<std::string, UrlKind> schemes_;
  int badge_ = 0;
  bool networkActivity_ = false;
  State state_ = State::Active;
  bool receivingRemote_ = false;
  std::weak_ptr<RemoteControlReceiver> remoteReceiver_;
};

}  // namespace platform

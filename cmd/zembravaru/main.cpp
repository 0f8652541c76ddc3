// zembravaru: runs the app headless on the main thread and drives it with
// commands from a script or standard input, printing the visible screen as
// an indented tree after each one. --demo starts the stand-in content server
// in-process with the demo business and points the app at it.
#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/RootViewController.h"
#include "app/ZembraVaruAppDelegate.h"
#include "cmd/zembravaru/FeatureScreens.h"
#include "framework/content/AMCache.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "framework/settings/BuildSettings.h"
#include "framework/media/LittleMediaPlayer.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/Activity.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settle.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "platform/services/media/CameraFrameSource.h"
#include "platform/services/media/ImagePickerController.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/services/system/DeviceRotation.h"
#include "platform/services/location/Location.h"
#include "platform/services/location/LocationSource.h"
#include "platform/services/location/MapView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "cmd/zembravaru/DemoBookingServices.h"
#include "cmd/zembravaru/DemoSocialServices.h"
#include "cmd/zembravaru/PaymentServices.h"
#include "features/media/AlbumSettings.h"
#include "features/music/VideoSettings.h"
#include "features/news/NewsSettings.h"
#include "features/shop/GoogleCheckoutViewController.h"
#include "server/ContentServer.h"
#include "server/PaymentImitations.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage: zembravaru [options]\n"
    "  --demo              start the stand-in content server with the demo business and use it\n"
    "                      (its map tiles too)\n"
    "  --fixtures DIR      the stand-in server's fixture folder (with --demo)\n"
    "  --server URL        the content server's base address (http or https)\n"
    "  --https-server URL  its https base address, for the strings bundle\n"
    "  --ca-file FILE      an extra certificate authority to trust (PEM)\n"
    "  --app-code CODE     the build's app code (\"\" for none: the maker's preview build)\n"
    "  --developer         start with the developer launcher instead of the app\n"
    "  --device phone|tablet\n"
    "  --device-setting NAME=VALUE\n"
    "                      a device setting, repeatable: region=fr_FR (how dates, month and\n"
    "                      weekday names and prices are written; default en_US), languages=fr,en\n"
    "                      (the preferred languages; default en), mail=no, sms=no, camera=no,\n"
    "                      orientation=landscape-left, scale=2, model=M, system-version=V\n"
    "  --data-dir DIR      the app's data folder (Documents, Library, tmp); it is kept between\n"
    "                      runs, default $XDG_DATA_HOME/zembravaru or ~/.local/share/zembravaru\n"
    "  --location LAT,LON  the device's position\n"
    "  --script FILE       read commands from FILE instead of standard input\n"
    "commands: tree [all] | tap TEXT | tap #TAG | tap X,Y | type TEXT | clear | alert BUTTON | back | shake |\n"
    "          drag X,Y DX,DY | scroll X,Y DX,DY | rotate portrait|upside-down|landscape-left|landscape-right |\n"
    "          default KEY TEXT | music TAB_ID | remote play|pause|stop|toggle|next|previous |\n"
    "          location LAT,LON | camera FILE.png... | camera off | wait SECONDS | sleep SECONDS |\n"
    "          shot FILE.png | quit |\n"
    "          return (the keyboard's return key) | delete TEXT (swipes a list row away) |\n"
    "          answer PATH dropped|cut|cut-headers|garbled|late SECONDS|normal |\n"
    "          payments hold|release|drop|normal|later H|amount AMOUNT CURRENCY|expire | bookings taken |\n"
    "          count charges|bookings N   (the last four with --demo)\n"
    "  tree prints each visible view with its rectangle in window points; \"tree all\" adds the\n"
    "  views covered by others. tap and alert wait up to ten seconds for what they name to show;\n"
    "  wait lets the app finish what it is doing: it returns once nothing is loading or due within\n"
    "  that many seconds, a timer due sooner firing at once (the app's clock moves on); sleep lets\n"
    "  that much real time pass.\n"
    "  tap TEXT names a view by its whole text, else by the start of one in whole words. back fails\n"
    "  while an alert is up (answer it first). scroll over the cover flow turns it.\n"
    "  tap X,Y taps a window point. type keeps spaces at either end; clear empties the text being\n"
    "  edited, as the delete key held down would. scroll on a picker's wheel spins it.\n"
    "  A command that fails prints a line starting with \"! \", and the\n"
    "  run then exits with status 1 once the script has ended. camera names the pictures the\n"
    "  device's camera sees and takes (paths from the script's folder); camera off takes the\n"
    "  camera away. The photo library holds the fixtures' imitations/photo-library pictures.\n"
    "  Screenshots are written with the user's umask; the app's own data stays private.\n"
    "  answer makes the stand-in act on requests to PATH (a booking made, a card charged) and then\n"
    "  drop the connection, send half the reply (cut) or the status line and part of a header\n"
    "  (cut-headers), or bytes that mean nothing (garbled), or\n"
    "  answer SECONDS late, until normal. payments hold makes every stand-in\n"
    "  payment service charge and then keep its answer until payments release; payments drop makes\n"
    "  the payment library's and Express Checkout's services charge and lose their answer, until\n"
    "  payments normal; payments later HOURS moves the card gateway's clock on, its charges that much\n"
    "  older (past its duplicate window, or settled in their batch, as a buyer coming back the next\n"
    "  day); payments amount AMOUNT CURRENCY makes the payment library's and Express Checkout's\n"
    "  answers name that amount as taken for the charges made from then on, as for another order;\n"
    "  payments expire puts every Express Checkout token given so far past its life. bookings taken\n"
    "  makes the salon book the next time posted to it for another, quicker buyer first, so that\n"
    "  post is refused as taken. count charges N\n"
    "  prints the charges all the stand-in payment services (the shop's, the card gateway) recorded\n"
    "  since the last count of charges and fails unless there were N; count bookings N the same for\n"
    "  the bookings the salon's booking service took; both count only what this run's services took.\n"
    "  With --demo the stand-in's payment and booking services keep their records (charges, tokens,\n"
    "  pay keys, orders, bookings) in the folder beside the data folder named after it with\n"
    "  \"-stand-in\", so a run on the same --data-dir meets the same services. kill ends the runner at\n"
    "  once, as the system ending the app would: nothing is saved on the way out.\n"
    "without --demo or --server, the content server and app code come from the settings file\n"
    "($ZV_SETTINGS_FILE, else $XDG_CONFIG_HOME or ~/.config, then zembravaru/settings.json; keys\n"
    "content_server, content_server_https, app_code, ca_file, map_tiles, twitter_key, twitter_secret,\n"
    "facebook_app_id, shortener_url, shortener_login, shortener_key, flickr_rest_url, flickr_photo_host,\n"
    "picasa_feed_url, flickr_api_key, flickr_second_api_key, news_feed_url, news_feed_search_url,\n"
    "news_search_api_url, twitter_search_url, express_checkout_url, paypal_pages_url,\n"
    "paypal_payments_url, card_gateway_url, google_checkout_host), then the environment:\n"
    "ZV_CONTENT_SERVER, ZV_CONTENT_SERVER_HTTPS, ZV_APP_CODE, ZV_CA_FILE, ZV_MAP_TILES, ZV_TWITTER_KEY,\n"
    "ZV_TWITTER_SECRET, ZV_FACEBOOK_APP_ID, ZV_SHORTENER_URL, ZV_SHORTENER_LOGIN, ZV_SHORTENER_KEY,\n"
    "ZV_FLICKR_API_KEY, ZV_FLICKR_SECOND_API_KEY, ZV_NEWS_FEED_URL, ZV_NEWS_FEED_SEARCH_URL,\n"
    "ZV_NEWS_SEARCH_API_URL, ZV_TWITTER_SEARCH_URL, ZV_EXPRESS_CHECKOUT_URL, ZV_PAYPAL_PAGES_URL,\n"
    "ZV_PAYPAL_PAYMENTS_URL, ZV_CARD_GATEWAY_URL, ZV_GOOGLE_CHECKOUT_HOST. With\n"
    "none of them the server is http://127.0.0.1:8080 (https://127.0.0.1:8443) and there is no app code.\n"
    "The news tab's services default to the real ones (http://news.google.com, https://news.google.com,\n"
    "https://ajax.googleapis.com, http://search.twitter.com).\n"
    "The payment services default to the services' own addresses (https://api-3t.paypal.com/2.0/,\n"
    "https://www.paypal.com, https://svcs.paypal.com/AdaptivePayments, the card gateway's\n"
    "https://apitest.authorize.net/xml/v1/request.api or, in production, https://api.authorize.net/...,\n"
    "checkout.google.com); paypal_payments_url \"\" in the settings file offers no PayPal button.\n";

struct Options {
  bool demo = false;
  bool developer = false;
  std::optional<fs::path> fixtures;
  std::optional<std::string> server;
  std::optional<std::string> httpsServer;
  std::optional<std::string> caFile;
  std::optional<std::string> appCode;
  std::string device = "phone";
  std::vector<std::string> deviceSettings;
  std::optional<fs::path> dataDir;
  std::optional<platform::Coordinate> location;
  std::optional<fs::path> script;
};

// A usage error: one line, the usage itself only on --help.
int fail(const std::string& message) {
  std::cerr << "zembravaru: " << message << " (see --help)\n";
  return 2;
}

bool isHttpAddress(const std::string& text) {
  auto url = platform::Url::parse(text);
  return url && (url->scheme == "http" || url->scheme == "https");
}

std::optional<std::string> parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--demo") {
      o.demo = true;
      continue;
    }
    if (arg == "--developer") {
      o.developer = true;
      continue;
    }
    static const std::vector<std::string> valued = {"--fixtures", "--server",   "--https-server", "--ca-file",
                                                    "--app-code", "--device",   "--data-dir",     "--location",
                                                    "--script", "--device-setting"};
    if (std::find(valued.begin(), valued.end(), arg) == valued.end()) return "unknown option: " + arg;
    if (i + 1 >= argc) return arg + " needs a value";
    std::string value = argv[++i];
    if (arg == "--fixtures") {
      if (!fs::is_directory(value)) return "--fixtures: no such folder: " + value;
      o.fixtures = fs::path(value);
    } else if (arg == "--server" || arg == "--https-server") {
      if (!isHttpAddress(value)) return arg + ": not an http(s) address: " + value;
      (arg == "--server" ? o.server : o.httpsServer) = value;
    } else if (arg == "--ca-file") {
      o.caFile = value;
    } else if (arg == "--app-code") {
      o.appCode = value;
    } else if (arg == "--device") {
      if (value != "phone" && value != "tablet") return "--device takes phone or tablet";
      o.device = value;
    } else if (arg == "--device-setting") {
      if (value.find('=') == std::string::npos) return "--device-setting takes NAME=VALUE, such as region=fr_FR";
      o.deviceSettings.push_back(value);
    } else if (arg == "--data-dir") {
      o.dataDir = fs::path(value);
    } else if (arg == "--location") {
      o.location = platform::Coordinate::parse(value);
      if (!o.location) return "--location takes LAT,LON in degrees, such as 48.8566,2.3522";
    } else if (arg == "--script") {
      o.script = fs::path(value);
    } else {
      return "unknown option: " + arg;
    }
  }
  if (o.demo && o.server) return "--demo and --server exclude each other";
  if (o.fixtures && !o.demo) return "--fixtures is for the stand-in server of --demo";
  return std::nullopt;
}

fs::path executableFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

// server/fixtures of the tree the runner sits in (build/cmd/ is two levels
// below it), else the source tree the server was built from. Without them
// the demo runs with every tab failing to load, so that is said at once.
fs::path findFixtures() {
  fs::path folder = executableFolder();
  for (int up = 0; up < 5 && !folder.empty(); ++up) {
    fs::path candidate = folder / "server" / "fixtures";
    if (fs::is_directory(candidate / "demo")) return candidate;
    if (folder == folder.parent_path()) break;
    folder = folder.parent_path();
  }
  fs::path built = zvserver::defaultFixturesDir();
  if (!fs::is_directory(built / "demo"))
    std::cerr << "zembravaru: the stand-in server's fixtures cannot be found (no server/fixtures beside "
              << executableFolder().string() << " or above it, and none at " << built.string()
              << "); the demo's tabs will not load. Give --fixtures DIR.\n";
  return built;
}

// The umask the user ran us with: the app's folders set a private one for
// everything the app writes, which must not reach the user's screenshots.
mode_t userUmask() {
  static const mode_t mask = [] {
    mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return mask;
}

// The stand-in photo library: a few pictures among the fixtures.
std::vector<fs::path> photoLibrary(const fs::path& fixtures) {
  std::vector<fs::path> pictures;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fixtures / "imitations" / "photo-library", ec))
    if (entry.is_regular_file()) pictures.push_back(entry.path());
  std::sort(pictures.begin(), pictures.end());
  return pictures;
}

// "X,Y" as two numbers.
std::optional<platform::Point> parsePair(const std::string& text) {
  char* end = nullptr;
  double x = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != ',') return std::nullopt;
  const char* rest = end + 1;
  double y = std::strtod(rest, &end);
  if (end == rest || *end != '\0') return std::nullopt;
  return platform::Point{x, y};
}

std::string trim(const std::string& text) {
  auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

class Runner {
 public:
  Runner(std::shared_ptr<zv::ZembraVaruAppDelegate> app, fs::path scriptFolder,
         zvserver::PaymentImitations* payments = nullptr)
      : app_(std::move(app)), scriptFolder_(std::move(scriptFolder)), payments_(payments) {}

  // False once the session should end.
  bool execute(const std::string& line) {
    std::string command = trim(line);
    std::string argument;
    if (auto space = line.find(' '); space != std::string::npos) {
      command = trim(line.substr(0, space));
      argument = trim(line.substr(space + 1));
    }
    platform::DriverResult result;
    if (command == "kill") {
      // The app ends here, as the system ending it would: nothing saved on
      // the way out, no goodbye to anything under way.
      std::cout << "killed\n";
      std::cout.flush();
      ::kill(::getpid(), SIGKILL);
    }
    if (command == "quit" || command == "exit") {
      return false;
    } else if (command == "tree") {
      if (argument == "all") return report(result, true);
      if (!argument.empty()) return report(platform::DriverResult::failure("tree takes nothing or \"all\""));
    } else if (command == "tap") {
      if (argument.empty()) return report(platform::DriverResult::failure("tap what? (tap TEXT or tap #TAG)"));
      if (auto point = parsePair(argument)) {
        // A window point, as the tree's rectangles give them.
        result = patiently([&] { return driver_.tapAt(*point); });
      } else if (argument.size() > 1 && argument[0] == '#') {
        char* end = nullptr;
        long tag = std::strtol(argument.c_str() + 1, &end, 10);
        if (*end != '\0') return report(platform::DriverResult::failure("not a tag: " + argument));
        result = patiently([&] { return driver_.tapTag(static_cast<int>(tag)); });
      } else if (auto at = parsePair(argument); at && !driver_.findText(argument)) {
        // A finger at a window point, where nothing shows a text to tap (an empty field).
        result = driver_.tapAt(*at);
      } else {
        result = patiently([&] { return tapText(argument); });
      }
    } else if (command == "tab") {
      if (argument.empty()) return report(platform::DriverResult::failure("tab takes a tab's name"));
      result = openTab(argument);
    } else if (command == "type") {
      // Everything after "type ", spaces at either end included.
      result = driver_.type(line.size() > 5 ? line.substr(5) : std::string());
    } else if (command == "clear") {
      if (!argument.empty()) return report(platform::DriverResult::failure("clear takes nothing"));
      result = driver_.clearText();
    } else if (command == "alert") {
      // What the alert said goes into the output: it may have come and gone
      // between two trees, and a script's reader checks its words.
      result = patiently([&] {
        auto alerts = platform::AlertView::visibleAlerts();
        const std::string said = alerts.empty() ? "" : alerts.back()->title + ": " + alerts.back()->message;
        auto pressed = driver_.pressAlertButton(closingButton(argument));
        if (pressed && !said.empty()) std::cout << "alert said " << said << "\n";
        return pressed;
      });
    } else if (command == "back") {
      // A person cannot reach the back button under an alert.
      if (auto alerts = platform::AlertView::visibleAlerts(); !alerts.empty())
        return report(platform::DriverResult::failure("back is covered by the alert \"" + alertName(*alerts.front()) +
                                                      "\": answer it first (alert BUTTON)"));
      result = driver_.goBack();
      if (!result) {
        // The grid's panels slide over the home, no navigation under them.
        if (auto panel = frontPanel()) result = closePanel(panel);
      }
    } else if (command == "shake") {
      result = driver_.shake();
    } else if (command == "return") {
      // The keyboard's return (or Search) key.
      result = driver_.type("\n");
    } else if (command == "delete") {
      // Swipes the list row showing the text and presses Delete.
      result = patiently([&] { return driver_.deleteRow(argument); });
    } else if (command == "drag") {
      // A finger down at X,Y (window points), moved by DX,DY and lifted.
      auto space = argument.find(' ');
      auto from = parsePair(argument.substr(0, space));
      auto by = space == std::string::npos ? std::nullopt : parsePair(trim(argument.substr(space + 1)));
      if (!from || !by) return report(platform::DriverResult::failure("drag takes X,Y DX,DY (window points)"));
      result = driver_.drag(*from, by->x, by->y);
    } else if (command == "scroll") {
      // A finger on a list or page at X,Y (window points), moved by DX,DY.
      auto space = argument.find(' ');
      auto from = parsePair(argument.substr(0, space));
      auto by = space == std::string::npos ? std::nullopt : parsePair(trim(argument.substr(space + 1)));
      if (!from || !by) return report(platform::DriverResult::failure("scroll takes X,Y DX,DY (window points)"));
      result = driver_.scrollAt(*from, by->x, by->y);
    } else if (command == "rotate") {
      result = rotate(argument);
    } else if (command == "default") {
      // A text in the app's user defaults, as a setting made on the device.
      auto space = argument.find(' ');
      if (argument.empty() || space == std::string::npos)
        return report(platform::DriverResult::failure("default takes KEY TEXT"));
      platform::UserDefaults::standard().setString(argument.substr(0, space), trim(argument.substr(space + 1)));
    } else if (command == "location") {
      // The device moves here, as a walk to the shop would take it.
      auto where = platform::Coordinate::parse(argument);
      if (!where) return report(platform::DriverResult::failure("location takes LAT,LON in degrees"));
      platform::LocationSource::shared().setLocation(*where);
    } else if (command == "camera") {
      if (auto failure = pointCamera(argument)) return report(*failure);
    } else if (command == "music") {
      if (auto failure = startMusic(argument)) return report(*failure);
    } else if (command == "remote") {
      result = sendRemote(argument);
    } else if (command == "wait" || command == "sleep") {
      char* end = nullptr;
      double seconds = std::strtod(argument.c_str(), &end);
      if (argument.empty() || *end != '\0' || !(seconds >= 0) || seconds > 3600)
        return report(platform::DriverResult::failure(command + " takes a number of seconds (0 to 3600)"));
      // wait lets the app finish what it is doing (at most that long on its
      // clock); sleep lets that much real time pass, for what the app
      // measures on the wall clock (a stalled server's time-out).
      if (command == "wait")
        platform::settle(platform::Duration(seconds));
      else
        platform::RunLoop::main().runFor(platform::Duration(seconds));
    } else if (command == "shot") {
      if (argument.empty() || fs::path(argument).extension() != ".png")
        return report(platform::DriverResult::failure("shot takes a file name ending in .png"));
      auto window = driver_.window();
      if (window) waitForPictures(*window);
      if (!window || !platform::Renderer().writePng(*window, argument))
        return report(platform::DriverResult::failure("could not write " + argument));
      // The app's data is private, but a screenshot is the user's own output.
      std::error_code ec;
      fs::permissions(argument, static_cast<fs::perms>(0666 & ~userUmask()), ec);
      std::cout << "wrote " << argument << "\n";
    } else if (command == "answer") {
      if (auto failure = setAnswer(argument)) return report(*failure);
    } else if (command == "count") {
      if (auto failure = checkCount(argument)) return report(*failure);
    } else if (command == "payments") {
      if (auto failure = holdPayments(argument)) return report(*failure);
    } else if (command == "bookings") {
      if (!booking_) return report(platform::DriverResult::failure("bookings needs the stand-in server of --demo"));
      if (argument != "taken") return report(platform::DriverResult::failure("bookings takes taken"));
      booking_->takeNextTimeForAnother();
    } else {
      return report(platform::DriverResult::failure("unknown command: " + command + " (tree, tap, tab, type, clear, "
                                                    "alert, back, shake, drag, scroll, rotate, default, camera, "
                                                    "music, remote, location, wait, sleep, shot, answer, payments, "
                                                    "bookings, count, kill, quit)"));
    }
    return report(result);
  }

  // A text a script names: a view's whole text (its lines' words, any line
  // of a label), else the start of one in whole words, as a long message is
  // named by its first words.
  platform::DriverResult tapText(const std::string& text) {
    if (auto shown = driver_.findText(text)) {
      // A finger cannot reach what another view lies over: the tap would
      // land on that view instead.
      if (auto cover = driver_.coveringView(shown))
        return platform::DriverResult::failure("\"" + text + "\" is covered by " + platform::Driver::describe(*cover) +
                                               (cover->visibleText().empty() ? "" : " \"" + cover->visibleText() + "\""));
      return driver_.tapView(shown);
    }
    auto result = driver_.tap(text);
    if (result) return result;
    // A text starting so that lies under another view is no more in reach:
    // a button of the screen below a sheet whose page is still loading
    // ("Pay with PayPal" for "Pay") would take the tap the page's own
    // button is meant to get once it shows.
    std::shared_ptr<platform::View> covered, cover;
    for (const auto& starting : driver_.findAllTextStarting(text)) {
      auto over = driver_.coveringView(starting);
      if (!over) return driver_.tapView(starting);
      if (!covered) covered = starting, cover = over;
    }
    if (covered)
      return platform::DriverResult::failure("\"" + covered->visibleText() + "\" is covered by " +
                                             platform::Driver::describe(*cover) +
                                             (cover->visibleText().empty() ? "" : " \"" + cover->visibleText() + "\""));
    if (result.message.rfind("no visible view shows", 0) == 0)
      result.message += " (tap TEXT takes a view's whole text, one line of a label, or the start of a text in whole words)";
    return result;
  }

  // A tab by its name wherever it sits: its button in the tab bar, else its
  // row in the More list (More tapped first, and again to come back to the
  // list from a screen opened there), the list scrolled as a finger would
  // until the row shows. Without a tab bar (the grid layouts) the tile of
  // that name, else the More tile's list.
  platform::DriverResult openTab(const std::string& name) {
    // A person cannot reach the tabs under an alert.
    if (auto alerts = platform::AlertView::visibleAlerts(); !alerts.empty())
      return platform::DriverResult::failure("the tabs are covered by the alert \"" + alertName(*alerts.back()) +
                                             "\": answer it first (alert BUTTON)");
    const std::string moreTitle = zv::localizedString("More");
    // Right after a launch the window may show neither the bar nor the name
    // yet: wait for whichever comes first, as a person would.
    std::shared_ptr<platform::TabBar> bar;
    bool tileShows = false;
    auto shown = patiently([&] {
      bar = std::dynamic_pointer_cast<platform::TabBar>(driver_.findClass("TabBar"));
      tileShows = !bar && driver_.findText(name);
      return bar || tileShows || driver_.findText(moreTitle) ? platform::DriverResult{}
                                                             : platform::DriverResult::failure(
                                                                   "no visible view shows \"" + name + "\" or \"" +
                                                                   moreTitle + "\"");
    });
    if (!shown) return shown;
    if (!bar) {
      if (auto row = moreRow(name)) return driver_.tapView(row);
      if (tileShows) return tapText(name);
      if (auto tapped = tapText(moreTitle); !tapped) return tapped;
      platform::settle(platform::Duration(2));
      auto row = reachRow(name);
      if (!row) return platform::DriverResult::failure("neither a tile nor the More list shows a tab \"" + name + "\"");
      return driver_.tapView(row);
    }
    const auto& items = bar->items();
    std::shared_ptr<platform::TabBarButton> more;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // The phone's bar has the system's More; the tablet's a tab of that name holding its own list.
      if (items[i]->systemItem == platform::TabBarSystemItem::More || items[i]->title == moreTitle) {
        more = bar->buttonAt(i);
        continue;
      }
      if (items[i]->title == name) return driver_.tapView(bar->buttonAt(i));
    }
    if (!more) return platform::DriverResult::failure("the tab bar has no tab \"" + name + "\" and no More");
    if (auto tapped = driver_.tapView(more); !tapped) return tapped;
    platform::settle(platform::Duration(2));
    if (!moreListShows()) {
      // A screen opened from More was showing: the second tap goes back to the list.
      if (auto tapped = driver_.tapView(more); !tapped) return tapped;
      platform::settle(platform::Duration(2));
    }
    auto row = reachRow(name);
    if (!row) return platform::DriverResult::failure("neither the tab bar nor the More list has a tab \"" + name + "\"");
    return driver_.tapView(row);
  }

  // The phone's own More list, or the one of the tablet and the grid.
  bool moreListShows() const {
    return driver_.findClass("MoreListController") || driver_.findClass("MoreTableViewControlleriPad");
  }

  // A list row showing name that a finger can reach: in view and under nothing.
  std::shared_ptr<platform::View> moreRow(const std::string& name) {
    for (const auto& shown : driver_.findAllText(name))
      for (auto up = shown; up; up = up->superview())
        if (up->isKindOf("TableViewCell")) {
          if (!driver_.coveringView(shown)) return shown;
          break;
        }
    return nullptr;
  }

  // The row showing name in the list in front, scrolled to as a finger
  // would: up the list (a finger moving up) to its end, then back down to
  // its start. None when no row shows it.
  std::shared_ptr<platform::View> reachRow(const std::string& name) {
    if (auto row = moreRow(name)) return row;
    auto table = std::dynamic_pointer_cast<platform::ScrollView>(driver_.findClass("TableView"));
    auto window = driver_.window();
    if (!table || !window) return nullptr;
    for (double direction : {-1.0, 1.0}) {
      for (int moves = 0; moves < 200; ++moves) {
        const platform::Rect seen = table->convertRect(table->bounds(), nullptr).intersection(window->bounds());
        if (seen.isEmpty()) return nullptr;
        const double before = table->contentOffset().y;
        if (!driver_.scrollAt({seen.midX(), seen.midY()}, 0, direction * seen.height() / 2)) break;
        platform::RunLoop::main().runUntilIdle();
        if (auto row = moreRow(name)) return row;
        if (table->contentOffset().y == before) break;
      }
    }
    return nullptr;
  }

  // The grid's panel in front (the view of a container that slid in over
  // the home), if one shows.
  std::shared_ptr<platform::View> frontPanel() {
    for (const auto& v : driver_.findAllOfClass("ContainerMasterViewController")) {
      auto controller = std::dynamic_pointer_cast<platform::ViewController>(v->owningController());
      if (controller && controller->isKindOf("ContainerMasterViewController") && controller->isViewLoaded() &&
          v == controller->view())
        return v;
    }
    return nullptr;
  }

  // As a person closes a panel: its header's back button when the header
  // shows one, else a drag of the panel to the right, past the point where
  // it goes.
  platform::DriverResult closePanel(const std::shared_ptr<platform::View>& panel) {
    for (const auto& back : driver_.findAllText("Back"))
      if (back->isDescendantOfView(panel.get()) && !driver_.coveringView(back)) return driver_.tapView(back);
    const platform::Rect frame = panel->convertRect(panel->bounds(), nullptr);
    // Below the header, a little in from the left edge; the drag goes 60 % of the way across.
    return driver_.drag({frame.minX() + 20, frame.minY() + 60}, frame.width() * 0.6, 0);
  }

  // The button an alert's close is asked for by: the word itself where the
  // alert has it; else, for a word that closes an alert (OK, Ok, ok, Okay,
  // Dismiss, Thanks, or the strings bundle's words for them), the alert's
  // own closing word, so that "alert OK" closes an alert that says "Okay".
  static std::string closingButton(const std::string& asked) {
    static const char* const kClosingWords[] = {"OK", "Ok", "ok", "Okay", "Dismiss", "Thanks"};
    auto alerts = platform::AlertView::visibleAlerts();
    if (alerts.empty()) return asked;
    const auto& alert = *alerts.back();
    if (alert.buttonIndexForTitle(asked) >= 0) return asked;
    auto closes = [&](const std::string& word) {
      for (const char* closing : kClosingWords)
        if (word == closing || word == zv::localizedString(closing)) return true;
      return false;
    };
    if (!closes(asked)) return asked;
    for (int i = 0; i < alert.numberOfButtons(); ++i)
      if (closes(alert.buttonTitleAtIndex(i))) return alert.buttonTitleAtIndex(i);
    return asked;
  }

  static std::string alertName(const platform::AlertView& alert) {
    return alert.title.empty() ? alert.message : alert.title;
  }

  // A person waits for what they mean to tap to show up, on a slow machine
  // too: the runner tries again as the app works, until it has settled
  // without it or ten seconds have passed, and then says what it missed.
  template <typename Attempt>
  static platform::DriverResult patiently(Attempt attempt) {
    constexpr double kPatienceSeconds = 10;
    auto result = attempt();
    if (result) return result;
    platform::settle(platform::Duration(kPatienceSeconds), [&] { return bool(result = attempt()); });
    if (!result) {
      std::size_t underWay = platform::activity::pending();
      result.message += underWay ? " (after 10 s, with " + std::to_string(underWay) +
                                       " requests or operations still under way)"
                                 : " (the app settled without it)";
    }
    return result;
  }

  // A shot shows the screen as a person sees it once what it asked for has
  // come: pictures (and a map's tiles) load on workers, so a shot waits for
  // those the views in view are loading, at most ten seconds and only while
  // the app has work under way that could bring them (a spinner that turns
  // for ever, or a reply held on purpose, is not waited for).
  static void waitForPictures(platform::View& window) {
    constexpr auto kPatience = std::chrono::seconds(10);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    const platform::Rect screen = window.bounds();
    auto& loop = platform::RunLoop::main();
    std::function<bool(platform::View&)> loadingInView = [&](platform::View& v) {
      for (const auto& child : v.subviews()) {
        if (child->hidden || child->alpha <= 0) continue;
        if (!child->convertRect(child->bounds(), nullptr).intersects(screen)) continue;
        if (child->isLoading()) return true;
        if (auto map = std::dynamic_pointer_cast<platform::MapView>(child); map && map->isLoadingTiles()) return true;
        if (loadingInView(*child)) return true;
      }
      return false;
    };
    for (;;) {
      // Work elsewhere counts itself out only after posting its result: a
      // count of none read before the loop runs what is posted means the
      // picture, if it came, is in place below. Read after, it could be the
      // count of a download whose picture was posted and not yet placed.
      const bool nothingUnderWay = platform::activity::pending() == 0;
      loop.runUntilIdle();
      // Lists make their rows, and maps ask for their tiles, as they lay out.
      window.layoutIfNeeded();
      if (!loadingInView(window)) return;
      // Settled with something still loading: nothing under way can end it.
      if (nothingUnderWay && platform::activity::pending() == 0) return;
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return;
      loop.runUntil([&] { return !loadingInView(window) || platform::activity::pending() == 0; },
                    std::min<platform::Duration>(deadline - now, std::chrono::milliseconds(100)));
    }
  }

  // Whatever happened worth saying, then the tree.
  bool report(const platform::DriverResult& result, bool allViews = false) {
    if (!result.ok) failure("! " + result.message);
    else if (!result.message.empty()) std::cout << result.message << "\n";
    platform::RunLoop::main().runUntilIdle();
    printProblems();
    std::cout << driver_.tree(allViews);
    std::cout.flush();
    return true;
  }

  // What a home screen does when the business lets it: the mini player with
  // the music tab's list, its bar above the tab bar. Waits for the list.
  std::optional<platform::DriverResult> startMusic(const std::string& argument) {
    char* end = nullptr;
    long long tab = std::strtoll(argument.c_str(), &end, 10);
    if (argument.empty() || *end != '\0' || tab < 1)
      return platform::DriverResult::failure("music takes the music tab's id");
    auto window = driver_.window();
    if (!window) return platform::DriverResult::failure("no window");
    platform::Rect w = window->frame();
    auto player = zv::LittleMediaPlayer::sharedInstanceWithURL(zv::LittleMediaPlayer::musicListAddress(tab),
                                                               platform::Rect(0, w.height() - 49 - 20, w.width(), 20),
                                                               false);
    // As the home screen of a tab-bar layout places it: 50 points up from
    // the bottom, just above the tab bar (a tablet in portrait goes by this).
    player->yPositionOfMusicBar = 50;
    bool shown = platform::RunLoop::main().runUntil(
        [&] { return !player->feedLoad.isLoading() && player->isViewLoaded() && player->view()->superview(); },
        platform::Duration(10));
    if (!shown) return platform::DriverResult::failure("no music list for tab " + argument);
    return std::nullopt;
  }

  // What the camera sees from now on: pictures shown to it in turn, or no
  // camera at all.
  std::optional<platform::DriverResult> pointCamera(const std::string& argument) {
    if (argument.empty()) return platform::DriverResult::failure("camera takes FILE.png... or off");
    if (argument == "off") {
      platform::CameraFrameSource::setFrames({});
      platform::ImagePickerController::setCameraImages({});
      if (auto error = platform::Device::applySetting("camera=no"))
        return platform::DriverResult::failure(error->message);
      return std::nullopt;
    }
    std::vector<fs::path> files;
    std::istringstream words(argument);
    for (std::string word; words >> word;) {
      fs::path file = fs::path(word).is_relative() ? scriptFolder_ / word : fs::path(word);
      if (!fs::is_regular_file(file)) return platform::DriverResult::failure("camera: no such picture: " + word);
      files.push_back(file);
    }
    if (auto error = platform::Device::applySetting("camera=yes"))
      return platform::DriverResult::failure(error->message);
    // The scanner's frames and the still camera's pictures alike.
    platform::ImagePickerController::setCameraImages(files);
    platform::CameraFrameSource::setFrames(std::move(files));
    return std::nullopt;
  }

  // The device turned by the person holding it.
  static platform::DriverResult rotate(const std::string& name) {
    auto orientation = platform::parseOrientation(name);
    if (!orientation)
      return platform::DriverResult::failure("rotate takes portrait, upside-down, landscape-left or landscape-right");
    platform::DriverResult result;
    if (platform::rotateDevice(*orientation) == 0) result.message = "no screen turns to " + name;
    return result;
  }

  // A headset or lock-screen button.
  static platform::DriverResult sendRemote(const std::string& name) {
    using E = platform::RemoteControlEvent;
    static const std::vector<std::pair<std::string, E>> events = {
        {"play", E::Play},           {"pause", E::Pause},         {"stop", E::Stop},
        {"toggle", E::TogglePlayPause}, {"next", E::NextTrack}, {"previous", E::PreviousTrack}};
    for (const auto& [n, e] : events)
      if (n == name)
        return platform::Application::shared().sendRemoteControlEvent(e)
                   ? platform::DriverResult{}
                   : platform::DriverResult::failure("nothing receives remote-control events");
    return platform::DriverResult::failure("remote takes play, pause, stop, toggle, next or previous");
  }

  // Any "! " line fails the whole run, which still goes on to the end.
  void failure(const std::string& line) {
    failed_ = true;
    std::cout << line << "\n";
  }
  bool failed() const { return failed_; }

  // The demo's stand-in, whose answers and records the answer, payments and count commands use.
  void setStandIn(zvserver::ContentServer* server, zvdemo::DemoBookingServices* booking) {
    server_ = server;
    booking_ = booking;
    // count counts what this run's services take, not what an earlier run on the same data left.
    if (payments_) shopChargesSeen_ = payments_->charges().size();
    if (booking_) {
      cardChargesSeen_ = booking_->charges().size();
      bookingsSeen_ = booking_->bookingCount();
    }
  }

  std::optional<platform::DriverResult> setAnswer(const std::string& argument) {
    auto usage = platform::DriverResult::failure(
        "answer takes PATH dropped, PATH cut, PATH cut-headers, PATH garbled, PATH late SECONDS or PATH normal");
    if (!server_) return platform::DriverResult::failure("answer needs the stand-in server of --demo");
    std::istringstream words(argument);
    std::string path, how;
    words >> path >> how;
    if (path.empty() || path[0] != '/') return usage;
    if (how == "dropped") {
      server_->setFault(path, zvserver::Fault::droppedConnection().afterTheAnswer());
    } else if (how == "cut") {
      // Half the reply, then the connection closes.
      server_->setFault(path, zvserver::Fault::truncatedBody().afterTheAnswer());
    } else if (how == "cut-headers") {
      // The status line and part of a header, then the connection closes.
      server_->setFault(path, zvserver::Fault::cutInHeaders().afterTheAnswer());
    } else if (how == "garbled") {
      // A whole reply of bytes that are no JSON, no text and no picture.
      server_->setFault(path, zvserver::Fault::garbageBody().afterTheAnswer());
    } else if (how == "late") {
      double seconds = -1;
      if (!(words >> seconds) || !(seconds >= 0) || seconds > 600) return usage;
      server_->setFault(path, zvserver::Fault::delayed(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)))
                                  .afterTheAnswer());
    } else if (how == "normal") {
      server_->setFault(path, zvserver::Fault{});
      closeAnswer(path);
      return std::nullopt;
    } else {
      return usage;
    }
    // Counted from the first answer set for the path until it is normal again.
    answered_.try_emplace(path, server_->requestsTo(path).size());
    return std::nullopt;
  }

  // The script's end: an answer no request met tested nothing, most often
  // for a path written wrong, and the run fails saying which.
  void finish() {
    while (!answered_.empty()) closeAnswer(answered_.begin()->first);
    for (const auto& path : unmatched_)
      failure("! answer " + path + " matched no request: nothing asked for " + path +
              " while its answer was set (request paths look like /iphone/comment_list.php)");
  }

  void closeAnswer(const std::string& path) {
    auto it = answered_.find(path);
    if (it == answered_.end()) return;
    if (server_->requestsTo(path).size() <= it->second &&
        std::find(unmatched_.begin(), unmatched_.end(), path) == unmatched_.end())
      unmatched_.push_back(path);
    answered_.erase(it);
  }

  // The charges every stand-in payment service recorded, or the bookings
  // taken, since the last count of the same kind, printed; a number other
  // than the one expected fails.
  std::optional<platform::DriverResult> checkCount(const std::string& argument) {
    if (!booking_ || !payments_) return platform::DriverResult::failure("count needs the stand-in server of --demo");
    std::istringstream words(argument);
    std::string what, rest;
    long long expected = -1;
    words >> what >> expected;
    if ((what != "charges" && what != "bookings") || words.fail() || expected < 0 || (words >> rest))
      return platform::DriverResult::failure("count takes charges N or bookings N");
    std::vector<std::string> recent;
    if (what == "charges") {
      auto since = [](const std::vector<std::string>& all, std::size_t& seen) {
        std::vector<std::string> added(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
        seen = all.size();
        return added;
      };
      recent = since(payments_->charges(), shopChargesSeen_);
      auto cards = since(booking_->charges(), cardChargesSeen_);
      recent.insert(recent.end(), cards.begin(), cards.end());
    } else {
      std::size_t all = booking_->bookingCount();
      recent.resize(all - std::min(bookingsSeen_, all));
      bookingsSeen_ = all;
    }
    std::cout << what << " since the last count: " << recent.size() << "\n";
    for (const auto& charge : recent)
      if (!charge.empty()) std::cout << "  " << charge << "\n";
    if (recent.size() != static_cast<std::size_t>(expected))
      return platform::DriverResult::failure("expected " + std::to_string(expected) + " " + what +
                                             ", the stand-in recorded " + std::to_string(recent.size()));
    return std::nullopt;
  }

  // Every stand-in payment service keeps the answer of a charge it made
  // until released, as a slow service would.
  std::optional<platform::DriverResult> holdPayments(const std::string& argument) {
    if (!booking_ || !payments_) return platform::DriverResult::failure("payments needs the stand-in server of --demo");
    if (argument == "drop" || argument == "normal") {
      // The payment library's and Express Checkout's charges: made, then their answer lost.
      const bool drop = argument == "drop";
      payments_->paymentReply = drop ? zvserver::PaymentImitations::PaymentReply::AnswerLost
                                     : zvserver::PaymentImitations::PaymentReply::Complete;
      payments_->libraryReply = drop ? zvserver::PaymentImitations::LibraryReply::DetailsLost
                                     : zvserver::PaymentImitations::LibraryReply::Complete;
      return std::nullopt;
    }
    if (argument.rfind("later ", 0) == 0) {
      // The card gateway sees that many hours pass: its duplicate window with them.
      double hours = -1;
      std::istringstream words(argument.substr(6));
      std::string rest;
      if (!(words >> hours) || !(hours >= 0) || hours > 24 * 366 || (words >> rest))
        return platform::DriverResult::failure("payments later takes a number of hours");
      booking_->passTime(std::chrono::seconds(static_cast<long long>(hours * 3600)));
      return std::nullopt;
    }
    if (argument.rfind("amount ", 0) == 0) {
      // The payment library's and Express Checkout's answers name this amount
      // and currency as taken, whatever was asked: for the charges made from now on.
      std::istringstream words(argument.substr(7));
      std::string amount, currency, rest;
      if (!(words >> amount >> currency) || (words >> rest) || currency.size() != 3 ||
          amount.find_first_not_of("0123456789.") != std::string::npos)
        return platform::DriverResult::failure("payments amount takes an amount and a currency code");
      payments_->answerGrossAmount(amount, currency);
      return std::nullopt;
    }
    if (argument == "expire") {
      payments_->expireTokens();
      return std::nullopt;
    }
    if (argument != "hold" && argument != "release")
      return platform::DriverResult::failure(
          "payments takes hold, release, drop, normal, later HOURS, amount AMOUNT CURRENCY or expire");
    payments_->holdPayments(argument == "hold");
    booking_->holdCharges(argument == "hold");
    return std::nullopt;
  }

  void printProblems() {
    auto root = app_->root();
    if (!root) return;
    if (root.get() != lastRoot_) {
      lastRoot_ = root.get();
      lastProblem_.clear();
    }
    if (!root->configurationProblem.empty() && root->configurationProblem != lastProblem_) {
      lastProblem_ = root->configurationProblem;
      // Said, but no failure of the run by itself: the app says it too, and
      // a script may be trying exactly a start with nothing answering. What
      // a script then cannot find fails as always.
      std::cout << "problem: " << lastProblem_ << "\n";
    }
  }

 private:
  std::shared_ptr<zv::ZembraVaruAppDelegate> app_;
  fs::path scriptFolder_;
  platform::Driver driver_;
  zvserver::PaymentImitations* payments_ = nullptr;
  std::size_t shopChargesSeen_ = 0, cardChargesSeen_ = 0, bookingsSeen_ = 0;
  const void* lastRoot_ = nullptr;
  zvserver::ContentServer* server_ = nullptr;
  zvdemo::DemoBookingServices* booking_ = nullptr;
  // Paths with an answer set, and how many requests had come to each then.
  std::map<std::string, std::size_t> answered_;
  std::vector<std::string> unmatched_;
  std::string lastProblem_;
  bool failed_ = false;
};

// A folder for the stand-in server's certificate authority, removed at exit.
struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zembravaru-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// Whether the leak checker runs at the process's exit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

// Ends the process once what it keeps has reached the disk: the user's
// defaults, the content cache's and the other queued writes, the output (the
// databases were closed, the stand-in's records written and its scratch
// folder removed with the session). What an ordinary exit does after that
// only frees memory the system takes back anyway: the statics' destructors,
// the text tables of every thread, the libraries' clean-up (the TLS
// library's, the text libraries') and the parked workers' joins, a few
// milliseconds of a short run. The leak checker needs that clean-up and runs
// after it, so under the sanitizers the exit is the ordinary one.
[[noreturn]] void endProcess(int status) {
  if (kLeakChecked) std::exit(status);
  zv::AMCache::waitForWrites();
  platform::files::waitForLaterWrites();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ::_exit(status);
}

int runSession(int argc, char** argv);

}  // namespace

// GnuTLS comes into the process with libcurl (through librtmp), though the
// app's TLS is OpenSSL's, and its library constructor set itself up whole
// at every start (about 1 MiB resident, and its CPU) for a library nothing
// here calls. The library asks this hook, which a program may define in its
// place, whether to leave that set-up to an explicit call; none comes.
extern "C" [[gnu::visibility("default"), gnu::used]] int _gnutls_global_init_skip() { return 1; }

int main(int argc, char** argv) { endProcess(runSession(argc, argv)); }

namespace {

int runSession(int argc, char** argv) {
  // Two heaps, not one per thread: the app's workers, the network thread and
  // the font library's short-lived threads each got a heap of their own,
  // whose first pages every new thread faulted in, for work that is brief.
  mallopt(M_ARENA_MAX, 2);
  // Blocks from 128 KB up (pictures' pixels, a frame drawn) mapped by
  // themselves and unmapped when freed, as glibc does until the first such
  // free raises its threshold: from then on freed pixels stayed in the heap.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Threads on 1 MB stacks, not 8 MB (the workers, the network thread and
  // the font library's): several 8 MB stacks at once each needed page
  // tables of their own, and past five the freed ones were unmapped, each
  // unmapping flushing every running thread's translations.
  pthread_attr_t threadDefaults;
  if (pthread_attr_init(&threadDefaults) == 0) {
    pthread_attr_setstacksize(&threadDefaults, std::size_t{1} << 20);
    pthread_setattr_default_np(&threadDefaults);
    pthread_attr_destroy(&threadDefaults);
  }
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
  }
  if (auto error = parseOptions(argc, argv, options)) return fail(*error);

  std::ifstream scriptFile;
  if (options.script) {
    scriptFile.open(*options.script);
    if (!scriptFile) return fail("cannot read the script " + options.script->string());
  }

  platform::RunLoop::main().adoptCurrentThread();
  // A script's waits skip the time in which the app only waits for a timer.
  platform::RunLoop::main().reset(std::make_shared<platform::SkippingClock>());
  userUmask();
  platform::AppFolders::setRoot(options.dataDir ? *options.dataDir : platform::AppFolders::defaultRoot());
  platform::UserDefaults::resetStandard();

  std::vector<std::string> warnings;
  zv::BuildSettings settings = zv::BuildSettings::load([](const char* name) { return std::getenv(name); }, &warnings);
  for (const auto& w : warnings) std::cerr << "zembravaru: " << w << "\n";

  ScratchFolder scratch;
  std::unique_ptr<zvserver::ContentServer> server;
  std::unique_ptr<zvdemo::DemoSocialServices> social;
  std::unique_ptr<zvdemo::DemoBookingServices> booking;
  std::unique_ptr<zvserver::PaymentImitations> payments;
  if (options.demo) {
    zvserver::ServerOptions serverOptions;
    serverOptions.fixturesDir = options.fixtures ? *options.fixtures : findFixtures();
    serverOptions.certDir = scratch.path / "ca";
    server = std::make_unique<zvserver::ContentServer>(serverOptions);
    if (!server->start()) {
      std::cerr << "zembravaru: the stand-in content server did not start: " << server->startError() << "\n";
      return 1;
    }
    // The outside shop back-ends the shop business's stores name.
    server->mount("/admin", serverOptions.fixturesDir / "imitations" / "shopify" / "admin");
    server->mount("/net", serverOptions.fixturesDir / "imitations" / "volusion" / "net");
    settings.contentServerURL = server->baseUrl();
    settings.contentServerSecureURL = server->httpsBaseUrl();
    settings.caFile = server->caFile().string();
    settings.appCode = "demo";
    settings.mapTilesURL = server->baseUrl() + "/tiles/{z}/{x}/{y}.png";
    social = std::make_unique<zvdemo::DemoSocialServices>(*server, serverOptions.fixturesDir, settings);
    booking = std::make_unique<zvdemo::DemoBookingServices>(*server, serverOptions.fixturesDir);
    // The outside services' imitations, with the accounts they know.
    server->mount("/shortener", serverOptions.fixturesDir / "imitations" / "link-shortener");
    settings.shortenerURL = server->httpsBaseUrl() + "/shortener";
    settings.shortenerLogin = "venuedemo";
    settings.shortenerKey = "R_0123456789abcdef0123456789abcdef";
    // The news reader's outside services, imitated.
    server->mount("/news-feed", serverOptions.fixturesDir / "imitations" / "news-feed");
    server->mount("/twitter-search", serverOptions.fixturesDir / "imitations" / "twitter-search");
    settings.newsFeedFrontPageURL = server->baseUrl() + "/news-feed";
    settings.newsFeedSearchURL = server->httpsBaseUrl() + "/news-feed";
    settings.newsSearchApiURL = server->httpsBaseUrl() + "/news-feed";
    settings.twitterSearchURL = server->baseUrl() + "/twitter-search";
    // The album tabs' photo services, imitated, with made-up keys the imitation knows.
    server->mount("/flickr", serverOptions.fixturesDir / "imitations" / "flickr");
    server->mount("/flickr-photos", serverOptions.fixturesDir / "imitations" / "flickr-photos");
    server->mount("/picasa", serverOptions.fixturesDir / "imitations" / "picasa");
    settings.flickrRestURL = server->httpsBaseUrl() + "/flickr";
    settings.flickrPhotoHostURL = server->baseUrl() + "/flickr-photos/farm{farm}";
    settings.picasaFeedURL = server->httpsBaseUrl() + "/picasa";
    settings.flickrAPIKey = "5f1e0a7d2c9b4e8a6d3f0b1c7e2a9d4f";
    settings.flickrSecondAPIKey = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
    // The video service's thumbnails and logo, imitated.
    server->mount("/video", serverOptions.fixturesDir / "imitations" / "video");
    zv::VideoSettings::shared().youtubeLogoURL = server->baseUrl() + "/video/img/pic_youtubelogo_123x63.gif";
    // The shop's payment services, with the stand-in merchants of shop/cart_get_stores:
    // Express Checkout and the payment library pay every shop tab's merchant (the
    // Chandlery's and the other stores' one), the library the salon's too.
    payments = std::make_unique<zvserver::PaymentImitations>(
        *server, zvserver::PaymentImitations::Merchant{
                     "standin-seller_api1.tidewater.example", "standin-password", "standin-signature",
                     "100000000000001", {"APP-STANDIN-0001", "APP-80W284485P519543T"},
                     {"standin-seller_api1.tidewater.example", "standin-seller_api1.shop.example",
                      "payments@rosemary.example"},
                     {"standin-seller_api1.shop.example"}});
    settings.expressCheckoutURL = payments->apiEndpoint();
    settings.payPalPagesURL = payments->webBase();
    settings.payPalPaymentsURL = payments->paymentsBase();
    settings.googleCheckoutHost = payments->checkoutHost();
    settings.cardGatewayURL = server->httpsBaseUrl() + "/authorize-net/xml/v1/request.api";
    zv::GoogleCheckoutViewController::setMerchantCartPage(server->baseUrl() + "/cart");
    // The payment and booking services keep their records beside the app's
    // data, so a run on the same data meets the same services.
    const fs::path dataRoot = platform::AppFolders::root();
    const fs::path standIn = dataRoot.parent_path() / (dataRoot.filename().string() + "-stand-in");
    std::error_code made;
    fs::create_directories(standIn, made);
    payments->keepStateIn(standIn / "payments.json");
    booking->keepStateIn(standIn);
    std::cout << "stand-in content server " << server->baseUrl() << " (fixtures "
              << serverOptions.fixturesDir.string() << ")\n";
  }
  if (options.server) {
    settings.contentServerURL = *options.server;
    if (platform::Url::parse(*options.server)->scheme == "https") settings.contentServerSecureURL = *options.server;
  }
  if (options.httpsServer) settings.contentServerSecureURL = *options.httpsServer;
  if (options.caFile) settings.caFile = *options.caFile;
  if (options.appCode) settings.appCode = *options.appCode;
  // The settings file and the environment are checked as the flags are.
  if (!isHttpAddress(settings.contentServerURL))
    return fail("the content server address is not an http(s) address: \"" + settings.contentServerURL +
                "\" (from --server, ZV_CONTENT_SERVER or the settings file)");
  if (!settings.contentServerSecureURL.empty() && !isHttpAddress(settings.contentServerSecureURL))
    return fail("the https address is not an http(s) address: \"" + settings.contentServerSecureURL +
                "\" (from --https-server, ZV_CONTENT_SERVER_HTTPS or the settings file)");
  zv::BuildSettings::setCurrent(settings);
  zv::BuildSettings::current().apply();
  zvdemo::applyPaymentServices(zv::BuildSettings::current());
  zv::AlbumSettings::shared().takeFrom(zv::BuildSettings::current());
  zv::NewsSettings::shared().takeFrom(zv::BuildSettings::current());
  if (social) social->pointClients();

  if (auto error = platform::Device::applySetting("device=" + options.device)) return fail(error->message);
  for (const auto& setting : options.deviceSettings)
    if (auto error = platform::Device::applySetting(setting)) return fail("--device-setting: " + error->message);
  platform::ImagePickerController::setPhotoLibrary(
      photoLibrary(options.fixtures ? *options.fixtures : findFixtures()));
  if (options.location) platform::LocationSource::shared().setLocation(*options.location);
  platform::Application::shared().setOpenUrlListener([](const platform::OpenedUrl& opened) {
    std::cout << (opened.opened ? "opened " : "could not open ") << platform::urlKindName(opened.kind) << " link "
              << opened.url << "\n";
  });

  std::cout << "content server " << zv::BuildSettings::current().contentServerURL << ", app code "
            << (settings.appCode.empty() ? "(none)" : settings.appCode) << ", data "
            << platform::AppFolders::root().string() << "\n";

  bool failed = false;
  {
    registerFeatureScreens();
    auto app = zv::ZembraVaruAppDelegate::create();
    app->didFinishLaunchingWithOptions();
    if (options.developer) app->showSuperuserViewController();
    Runner runner(app, options.script ? fs::absolute(*options.script).parent_path() : fs::current_path(),
                  payments.get());
    runner.setStandIn(server.get(), booking.get());
    runner.report({});

    std::istream& input = options.script ? static_cast<std::istream&>(scriptFile) : std::cin;
    const bool echo = options.script || !::isatty(STDIN_FILENO);
    std::string line;
    while (std::getline(input, line)) {
      // Only the line's end goes: "type" keeps the spaces it is given.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::string shown = trim(line);
      if (shown.empty() || shown[0] == '#') continue;
      if (echo) std::cout << "> " << shown << "\n";
      if (!runner.execute(line.substr(line.find_first_not_of(" \t")))) break;
    }
    runner.finish();
    failed = runner.failed();

    platform::Application::shared().sendWillTerminate();
    platform::UserDefaults::standard().synchronize();
    // The music stops with the run: a track still loading lets go of the player.
    zv::LittleMediaPlayer::tearDownSharedInstance();
    // The shell goes before the statics it uses (the network, the run loop).
    zv::setAppDelegate(nullptr);
  }
  zv::ObjectStore::objectStore().reset();
  if (server) server->stop();
  // Anything the app's teardown set since.
  platform::UserDefaults::standard().synchronize();
  return failed ? 1 : 0;
}

}  // namespace

// Fontconfig keeps its caches until the process ends; under the leak checker
// that is not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

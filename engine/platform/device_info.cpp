/*
 * Answers questions about the device and the app on a desktop, from the application description,
 * environment variables, the operating system and the data folder. Callers go through
 * DeviceInfo::Instance, which makes the desktop service on first use unless another was set.
 * Answers are kept for different spans: the system and model for the process, the device id in the
 * object and on disk, reachability for a second. The language and country are read from the
 * environment on every call.
 */
#include "engine/platform/device_info.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/screen.h"

namespace Engine {

namespace {

constexpr const char* kEngineVersion = "1.0";
constexpr const char* kDeviceIdFile = "device_id";

struct InstanceState {
    std::mutex mutex;
    std::shared_ptr<DeviceInfo> info;
};
InstanceState& S() {
    return Context::Get<InstanceState>();
}

// A variable set to nothing counts as unset. The fallback must not be null, since it becomes a
// std::string.
std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// "en_US.UTF-8" and the like.
std::string LocaleName() {
    // The first variable with a value wins, in the order POSIX gives for messages: with LC_ALL
    // empty and LANG=de_DE.UTF-8 the name is de_DE.UTF-8, provided LC_MESSAGES is unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "";
}

// Each draw gives one hex digit, four bits, so the 32 digits carry 128 bits.
std::string RandomId() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += kHex[device() % 16];
    return id;
}

}  // namespace

// The check and the creation share one lock, so two first callers get the same object. The
// returned pointer keeps it alive even if SetInstance replaces it meanwhile.
std::shared_ptr<DeviceInfo> DeviceInfo::Instance() {
    std::lock_guard lock(S().mutex);
    if (!S().info) S().info = std::make_shared<DesktopDeviceInfo>();
    return S().info;
}

// Setting null makes the next Instance call create a desktop service again.
void DeviceInfo::SetInstance(std::shared_ptr<DeviceInfo> info) {
    std::lock_guard lock(S().mutex);
    S().info = std::move(info);
}

std::string DesktopDeviceInfo::BundleId() const {
    const auto& d = Application::Description();
    return d.bundleIdSetting.empty() ? d.bundleId : Env(d.bundleIdSetting.c_str(), d.bundleId.c_str());
}
std::string DesktopDeviceInfo::AppVersion() const {
    return Application::Version();
}
std::string DesktopDeviceInfo::BuildNumber() const {
    const auto& d = Application::Description();
    return d.buildNumberSetting.empty() ? d.buildNumber : Env(d.buildNumberSetting.c_str(), d.buildNumber.c_str());
}
std::string DesktopDeviceInfo::EngineVersion() const {
    return kEngineVersion;
}

// The machine does not change while the game runs: asked once.
std::string DesktopDeviceInfo::OperatingSystem() const {
    static const std::string os = [] {
        utsname name{};
        // A failed call is remembered too: the answer then stays "Unknown" for the process.
        if (uname(&name) != 0) return std::string("Unknown");
        return std::string(name.sysname) + " " + name.release;
    }();
    return os;
}

std::string DesktopDeviceInfo::DeviceModel() const {
    static const std::string model = [] {
        // The product name Linux exposes from the firmware. A machine without this file, or with
        // an empty first line, is called "Desktop".
        std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
        std::string line;
        if (in && std::getline(in, line) && !line.empty()) return line;
        return std::string("Desktop");
    }();
    return model;
}

// Looks in memory, then in the file, and only then makes a new id.
std::string DesktopDeviceInfo::DeviceUniqueId() const {
    if (!_deviceId.empty()) return _deviceId;
    std::string path = Application::PersistentDataPath() + "/" + kDeviceIdFile;
    if (auto stored = AtomicFile::Read(path)) {
        // Line ends are cut off, so a file holding "abc" and a newline gives "abc"; one with only
        // line ends counts as having no id.
        std::string id = *stored;
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
        if (!id.empty()) return _deviceId = id;
    }
    std::string id = RandomId();
    std::string error;
    // A failed write is only a warning: this object keeps answering with the same id, but it will
    // not be found on disk later.
    if (!AtomicFile::Write(path, id, &error)) Log::Warning("Could not keep the device id: " + error);
    return _deviceId = id;
}

// Only the first two characters are looked up: "en_US.UTF-8" gives "en" and so English. "C", an
// empty locale and codes not in the table give "Unknown".
std::string DesktopDeviceInfo::SystemLanguage() const {
    static const std::map<std::string, std::string> kNames = {
        {"ar", "Arabic"},     {"de", "German"},   {"en", "English"}, {"es", "Spanish"}, {"fr", "French"},
        {"it", "Italian"},    {"ja", "Japanese"}, {"ko", "Korean"},  {"nl", "Dutch"},   {"pl", "Polish"},
        {"pt", "Portuguese"}, {"ru", "Russian"},  {"tr", "Turkish"}, {"zh", "Chinese"}};
    std::string locale = LocaleName();
    auto it = kNames.find(locale.substr(0, 2));
    return it == kNames.end() ? "Unknown" : it->second;
}

std::string DesktopDeviceInfo::LocaleCountry() const {
    std::string locale = LocaleName();
    auto underscore = locale.find('_');
    // Two characters must follow the underscore: in "en_US" it is at 2 and the size 5 is just
    // enough for "US", while "en_U" gives "unknown".
    if (underscore == std::string::npos || locale.size() < underscore + 3) return "unknown";
    return locale.substr(underscore + 1, 2);
}

std::string DesktopDeviceInfo::Carrier() const {
    return "unknown";
}
int DesktopDeviceInfo::ScreenWidth() const {
    return Screen::Width();
}
int DesktopDeviceInfo::ScreenHeight() const {
    return Screen::Height();
}
float DesktopDeviceInfo::ScreenDpi() const {
    return 96.0f;
}
// All four conditions must hold for the same interface; an empty list is not reachable.
NetworkReachability ReachabilityFromInterfaces(const std::vector<NetworkInterfaceState>& interfaces) {
    for (const auto& entry : interfaces)
        if (entry.up && entry.running && !entry.loopback && entry.hasAddress)
            return NetworkReachability::ViaLocalAreaNetwork;
    return NetworkReachability::NotReachable;
}

// The system lists an interface once per address, so entries are merged by name: eth0 with a
// link-level entry and an IPv4 entry becomes one state with hasAddress true. If the listing fails
// the result is empty.
std::vector<NetworkInterfaceState> ReadNetworkInterfaces() {
    std::vector<NetworkInterfaceState> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return result;
    std::map<std::string, NetworkInterfaceState> byName;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name) continue;
        auto& state = byName[entry->ifa_name];
        state.name = entry->ifa_name;
        state.up = state.up || (entry->ifa_flags & IFF_UP);
        state.running = state.running || (entry->ifa_flags & IFF_RUNNING);
        state.loopback = state.loopback || (entry->ifa_flags & IFF_LOOPBACK);
        // An interface without an address has a null ifa_addr.
        int family = entry->ifa_addr ? entry->ifa_addr->sa_family : AF_UNSPEC;
        state.hasAddress = state.hasAddress || family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    for (auto& [name, state] : byName) result.push_back(state);
    return result;
}

NetworkReachability DesktopDeviceInfo::Reachability() const {
    // Listing the interfaces costs about 0.1 ms, and every analytics event and connectivity check asks:
    // the machine's answer is read again at most once a second.
    struct Cached {
        std::mutex mutex;
        std::optional<std::chrono::steady_clock::time_point> readAt;
        NetworkReachability value = NetworkReachability::NotReachable;
    };
    // Shared by every DesktopDeviceInfo. The lock is held during a read, so callers arriving
    // together wait for one answer instead of each listing the interfaces.
    static Cached* cached = new Cached();
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(cached->mutex);
    // An empty readAt forces the first read. After a read at 10.0 s, a call at 10.9 s gets the
    // kept value and one at 11.0 s reads again.
    if (!cached->readAt || now - *cached->readAt >= std::chrono::seconds(1)) {
        // A desktop has no carrier network: a usable interface counts as a local network.
        cached->value = ReachabilityFromInterfaces(ReadNetworkInterfaces());
        cached->readAt = now;
    }
    return cached->value;
}

}  // namespace Engine

/*
 * Keeps three layers of text values behind one mutex: registered defaults, fetched values that
 * wait, and the active set that lookups read. A fetch result enters through the protected store
 * methods and reaches readers only once it is activated. Numbers and booleans are parsed from the
 * text at each read, so a default and a fetched value follow the same conversion rules. The shared
 * client sits in a context state with its own lock and is built on first use.
 */
#include "engine/platform/remote_config.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/context.h"
#include "engine/core/format.h"
#include "engine/platform/remote_config_desktop.h"

namespace Engine {

std::string ToString(RemoteConfigDependencyStatus status) {
    switch (status) {
        case RemoteConfigDependencyStatus::Available:
            return "Available";
        case RemoteConfigDependencyStatus::NotInstalled:
            return "NotInstalled";
        case RemoteConfigDependencyStatus::Disabled:
            return "Disabled";
        case RemoteConfigDependencyStatus::UpdateRequired:
            return "UpdateRequired";
        case RemoteConfigDependencyStatus::Unknown:
            return "Unknown";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Unknown";
}

namespace {
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}
}  // namespace

// The whole trimmed text must be a number: "2.5" gives 2.5, "2.5x" gives 0. from_chars rejects a
// leading plus, so it is dropped first, and it accepts "inf" and "nan", which the finite check
// turns into 0.
double RemoteConfigValue::DoubleValue() const {
    std::string_view s = Trimmed(_text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return 0;
    return value;
}

// Exact integer parsing comes first because a double cannot hold every 64-bit value. Other forms
// go through DoubleValue and are truncated toward zero: "12.7" gives 12, "1e3" gives 1000.
std::int64_t RemoteConfigValue::LongValue() const {
    std::string_view s = Trimmed(_text);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc() && end == s.data() + s.size()) return value;
    double d = DoubleValue();
    // Out of range reads as 0 like any other text that is not a number of this kind.
    if (d >= -9.2e18 && d <= 9.2e18) return static_cast<std::int64_t>(d);
    return 0;
}

// The spellings are matched exactly, so "Yes" or "2" reads as false.
bool RemoteConfigValue::BooleanValue() const {
    std::string_view s = Trimmed(_text);
    return s == "1" || s == "true" || s == "True" || s == "TRUE" || s == "yes" || s == "on";
}

std::string RemoteDefaultText(const RemoteDefault& value) {
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    if (auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    return ToInvariant(std::get<double>(value));
}

void RemoteConfig::SetDefaults(const RemoteDefaults& defaults) {
    std::lock_guard lock(_mutex);
    _defaults.clear();
    for (const auto& [key, value] : defaults) _defaults[key] = RemoteDefaultText(value);
}

RemoteFetchInfo RemoteConfig::Info() const {
    std::lock_guard lock(_mutex);
    return _info;
}

bool RemoteConfig::Activate() {
    std::lock_guard lock(_mutex);
    if (!_fetched) return false;
    // Replaces the whole set: a key missing from the new values falls back to its default. The
    // reset is needed because a moved-from optional still counts as filled, and a second call
    // would activate its leftovers.
    _active = std::move(*_fetched);
    _fetched.reset();
    return true;
}

RemoteConfigValue RemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(_mutex);
    // Presence decides, not content: an active key with empty text still hides its default.
    if (auto it = _active.find(key); it != _active.end()) return {it->second, RemoteValueSource::Remote};
    if (auto it = _defaults.find(key); it != _defaults.end()) return {it->second, RemoteValueSource::Default};
    return {};
}

void RemoteConfig::StoreFetched(RemoteValues values, RemoteClock::time_point fetchTime) {
    std::lock_guard lock(_mutex);
    _fetched = std::move(values);
    _info.LastFetchStatus = RemoteFetchStatus::Success;
    _info.LastFetchFailureReason = RemoteFetchFailureReason::None;
    _info.FetchTime = fetchTime;
}

// Fetched values still waiting for activation and the last successful fetch time survive a
// failure.
void RemoteConfig::StoreFailure(RemoteFetchFailureReason reason, RemoteClock::time_point throttledUntil) {
    std::lock_guard lock(_mutex);
    _info.LastFetchStatus = RemoteFetchStatus::Failure;
    _info.LastFetchFailureReason = reason;
    if (reason == RemoteFetchFailureReason::Throttled) _info.ThrottledEndTime = throttledUntil;
}

void RemoteConfig::StorePending() {
    std::lock_guard lock(_mutex);
    _info.LastFetchStatus = RemoteFetchStatus::Pending;
}

namespace {
struct InstanceState {
    std::mutex mutex;
    std::shared_ptr<RemoteConfig> client;
};
InstanceState& S() {
    return Context::Get<InstanceState>();
}
}  // namespace

std::shared_ptr<RemoteConfig> RemoteConfig::Instance() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Created under the lock, so simultaneous first callers share one client. After SetInstance
    // with null, the next call builds a desktop client again.
    if (!s.client) s.client = DesktopRemoteConfig::FromSettings();
    return s.client;
}

void RemoteConfig::SetInstance(std::shared_ptr<RemoteConfig> client) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.client = std::move(client);
}

}  // namespace Engine

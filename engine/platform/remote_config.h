#pragma once
// The remote-configuration client: defaults registered by the game, a fetch with a cache age, activation
// of what was fetched, typed values and the last fetch's status. The dependency check and the fetch answer
// on a worker thread; everything else may be called from any thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace Engine {

enum class RemoteConfigDependencyStatus { Available, NotInstalled, Disabled, UpdateRequired, Unknown };
std::string ToString(RemoteConfigDependencyStatus status);

enum class RemoteFetchStatus { Success, Failure, Pending };
enum class RemoteFetchFailureReason { None, Throttled, Error };
// How the fetch request itself ended, as its answer reports it.
enum class RemoteRequestOutcome { Completed, Faulted, Canceled };
enum class RemoteValueSource { Static, Default, Remote };

using RemoteClock = std::chrono::system_clock;

struct RemoteFetchInfo {
    RemoteFetchStatus LastFetchStatus = RemoteFetchStatus::Success;
    RemoteFetchFailureReason LastFetchFailureReason = RemoteFetchFailureReason::None;
    // Of the last fetch that succeeded; the epoch when none has.
    RemoteClock::time_point FetchTime{};
    RemoteClock::time_point ThrottledEndTime{};
};

// A value as text, with its numeric readings. A key nobody set reads as empty text from Static.
class RemoteConfigValue {
public:
    RemoteConfigValue() = default;
    RemoteConfigValue(std::string text, RemoteValueSource source) : _text(std::move(text)), _source(source) {}
    const std::string& StringValue() const { return _text; }
    // 0 when the text is not a number.
    double DoubleValue() const;
    std::int64_t LongValue() const;
    bool BooleanValue() const;
    RemoteValueSource Source() const { return _source; }

private:
    std::string _text;
    RemoteValueSource _source = RemoteValueSource::Static;
};

using RemoteDefault = std::variant<std::string, std::int64_t, double>;
using RemoteDefaults = std::map<std::string, RemoteDefault>;
using RemoteValues = std::map<std::string, std::string>;

// Text form of a default: integers in decimal, floats in the invariant form.
std::string RemoteDefaultText(const RemoteDefault& value);

class RemoteConfig : public std::enable_shared_from_this<RemoteConfig> {
public:
    using DependencyCallback = std::function<void(RemoteConfigDependencyStatus)>;
    using FetchCallback = std::function<void(RemoteRequestOutcome)>;

    virtual ~RemoteConfig() = default;

    virtual void CheckDependencies(DependencyCallback done) = 0;
    // Replaces the defaults.
    virtual void SetDefaults(const RemoteDefaults& defaults);
    // Values fetched successfully within `cacheAge` are served again without asking the source.
    virtual void Fetch(std::chrono::seconds cacheAge, FetchCallback done) = 0;
    virtual RemoteFetchInfo Info() const;
    // Makes the last fetched values the active ones; false when there was nothing new to activate.
    virtual bool Activate();
    // An active fetched value, else the default, else empty text.
    virtual RemoteConfigValue GetValue(const std::string& key) const;

    // The client chosen at start: the desktop one, built from the app's settings, unless one was set.
    // Keep the pointer for as long as answers may come: a later SetInstance does not stop them.
    static std::shared_ptr<RemoteConfig> Instance();
    static void SetInstance(std::shared_ptr<RemoteConfig> client);

protected:
    // For the implementations: record the outcome of a fetch.
    void StoreFetched(RemoteValues values, RemoteClock::time_point fetchTime);
    void StoreFailure(RemoteFetchFailureReason reason, RemoteClock::time_point throttledUntil = {});
    void StorePending();

    mutable std::mutex _mutex;

private:
    RemoteValues _defaults;
    std::optional<RemoteValues> _fetched;  // waiting for Activate
    RemoteValues _active;
    RemoteFetchInfo _info;
};

}  // namespace Engine

#pragma once
// The desktop remote-configuration client. Its source is a JSON file or an http(s) address holding one
// object of key to value (text values as they are, any other JSON value as its compact text); with no
// source nothing is served and every key reads its default. Fetched values are kept in a cache file so
// that a later run within the cache age is answered without asking the source.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/remote_config.h"

namespace Engine {

class DesktopRemoteConfig : public RemoteConfig {
public:
    struct Options {
        // A file path, or an address starting with "http://" or "https://"; empty: no source.
        std::string Source;
        // Empty: the cache lives in memory only.
        std::string CacheFile;
        // The wall clock unless given.
        std::function<RemoteClock::time_point()> Clock;
        std::chrono::seconds Timeout{10};
        // Answers larger than this are refused.
        std::size_t MaxBytes = 4 * 1024 * 1024;
    };

    explicit DesktopRemoteConfig(Options options);

    // The source from the setting TABLEWISE_REMOTE_CONFIG (none when unset), the cache file in the data
    // folder.
    static std::shared_ptr<DesktopRemoteConfig> FromSettings();
    static constexpr const char* kSourceSetting = "TABLEWISE_REMOTE_CONFIG";

    void CheckDependencies(DependencyCallback done) override;
    void Fetch(std::chrono::seconds cacheAge, FetchCallback done) override;

    // Parses a source's answer; none when it is not one JSON object.
    static std::optional<RemoteValues> ParseValues(const std::string& text);

private:
    struct Cached {
        RemoteValues values;
        RemoteClock::time_point fetchTime;
    };
    RemoteRequestOutcome FetchNow(std::chrono::seconds cacheAge);
    void LoadCache();
    void SaveCache();
    RemoteClock::time_point Now() const;

    Options _options;
    std::mutex _fetchMutex;  // one fetch at a time talks to the source and the cache
    std::optional<Cached> _cache;
    RemoteClock::time_point _throttledUntil{};
};

}  // namespace Engine

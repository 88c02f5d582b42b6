#pragma once
// Whether the device can reach the internet: the platform's reachability first (no network answers
// false without a request), then one HTTPS request to the probe address. Any answer from the server,
// whatever its status, counts as connected; a transport failure or the time-out counts as not.
#include <chrono>
#include <functional>
#include <string>

#include "engine/runtime/routine.h"
#include "engine/runtime/task.h"

namespace Tablewise {

class ConnectionListener {
public:
    // A site that is always up; the setting TABLEWISE_PROBE_URL (an https address) replaces it.
    static constexpr const char* DefaultProbeUrl = "https://example.com/";
    static constexpr const char* ProbeUrlSetting = "TABLEWISE_PROBE_URL";
    static constexpr std::chrono::milliseconds DefaultProbeTimeout{10'000};

    // Takes at least one frame. Each call answers with its own check, also while others run.
    static Engine::Task<bool> CheckConnection();
    // The check itself, a frame routine; `completed` runs once with the answer.
    static Engine::Routine CheckConnectionCoroutine(std::function<void(bool)> completed);

    // The answer of the check that ended last (false before any).
    static bool IsConnection();

    static std::string ProbeUrl();
    // Only https addresses are taken; anything else is logged and leaves the address as it was. An
    // engine reset goes back to the configured address.
    static bool SetProbeUrl(const std::string& url);
    static std::chrono::milliseconds ProbeTimeout();
    static void SetProbeTimeout(std::chrono::milliseconds timeout);
};

}  // namespace Tablewise

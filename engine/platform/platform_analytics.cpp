/*
 * Keeps one shared analytics object behind a mutex and makes the desktop one on first use when
 * none was installed. The desktop one turns each event into a single debug log line.
 */
#include "engine/platform/platform_analytics.h"

#include <mutex>

#include "engine/core/context.h"
#include "engine/core/format.h"
#include "engine/core/log.h"

namespace Engine {

namespace {
struct InstanceState {
    std::mutex mutex;
    std::shared_ptr<PlatformAnalytics> analytics;
};
InstanceState& S() {
    return Context::Get<InstanceState>();
}
}  // namespace

std::shared_ptr<PlatformAnalytics> PlatformAnalytics::Instance() {
    std::lock_guard lock(S().mutex);
    if (!S().analytics) S().analytics = std::make_shared<DesktopPlatformAnalytics>();
    return S().analytics;
}

// Passing null empties the slot, and the next Instance call then makes a desktop one again.
void PlatformAnalytics::SetInstance(std::shared_ptr<PlatformAnalytics> analytics) {
    std::lock_guard lock(S().mutex);
    S().analytics = std::move(analytics);
}

void DesktopPlatformAnalytics::LogEvent(const std::string& name,
                                        const std::vector<AnalyticsParameter>& parameters) {
    std::string line = "Platform analytics: " + name;
    for (auto& p : parameters) {
        line += " " + p.name + "=";
        // Text is added as it is and numbers go through ToText: a parameter "mode" holding "hard"
        // adds " mode=hard".
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>)
                    line += v;
                else
                    line += ToText(v);
            },
            p.value);
    }
    Log::Debug(line);
}

}  // namespace Engine

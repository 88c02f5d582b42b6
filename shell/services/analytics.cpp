/*
 * Routes level events to one replaceable provider, which forwards them to the publisher SDK.
 * QezServices::Init starts the SDK and then installs the provider; events logged before that, or
 * after a reset, are dropped.
 */
#include "shell/services/analytics.h"

#include "engine/runtime/engine_reset.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/core/qez.h"

namespace Tablewise {

namespace {
std::unique_ptr<IAnalyticsProvider>& Slot() {
    static auto* slot = [] {
        Engine::AddResetHook([] { Slot().reset(); });
        return new std::unique_ptr<IAnalyticsProvider>();
    }();
    return *slot;
}
}  // namespace

void QezAnalyticsProvider::LogLevelEvent(int progress, int levelNumber, Vorlane::LevelStatus levelStatus,
                                         double levelDuration) {
    // Looked up for each event, so the provider may be installed before the SDK instance exists.
    auto* facade = Qez::Core::QezAnalytics::Instance();
    if (!facade) return;
    // The cast carries over the bare number, so both enums must number their statuses alike.
    facade->LogLevelEvent(progress, levelNumber, static_cast<Qez::Core::LevelStatus>(static_cast<int>(levelStatus)),
                          levelDuration);
}

void Analytics::Init() {
    Slot() = std::make_unique<QezAnalyticsProvider>();
}

void Analytics::LogLevelEvent(int progress, int levelNumber, Vorlane::LevelStatus levelStatus,
                              double levelDuration) {
    if (auto& provider = Slot()) provider->LogLevelEvent(progress, levelNumber, levelStatus, levelDuration);
}

// Borrowed pointer: null before Init, and dangling once a reset or another Init replaces the
// provider.
IAnalyticsProvider* Analytics::Provider() {
    return Slot().get();
}

void QezServices::Init() {
    if (auto* sdk = Qez::Core::Qez::Instance()) sdk->Init();
    Analytics::Init();
}

}  // namespace Tablewise

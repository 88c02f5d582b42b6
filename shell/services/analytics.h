#pragma once
// A level-event front over an analytics provider; the one provider is the publisher SDK's. The
// gameplay page sends its level events to the SDK directly, so nothing in the game uses this yet.
#include <memory>

namespace Vorlane {
// The same numbers as the SDK's level status.
enum class LevelStatus : int { Fail = 0, Success = 1, Start = 2 };
}  // namespace Vorlane

namespace Tablewise {

class IAnalyticsProvider {
public:
    virtual ~IAnalyticsProvider() = default;
    virtual void LogLevelEvent(int progress, int levelNumber, Vorlane::LevelStatus levelStatus,
                               double levelDuration) = 0;
};

// Forwards to the SDK's analytics facade (the status keeps its number; no extra parameters).
class QezAnalyticsProvider : public IAnalyticsProvider {
public:
    void LogLevelEvent(int progress, int levelNumber, Vorlane::LevelStatus levelStatus,
                       double levelDuration) override;
};

class Analytics {
public:
    // Installs a new QezAnalyticsProvider.
    static void Init();
    // Does nothing before Init.
    static void LogLevelEvent(int progress, int levelNumber, Vorlane::LevelStatus levelStatus,
                              double levelDuration);
    static IAnalyticsProvider* Provider();
};

class QezServices {
public:
    // The SDK's manual start (Qez::Core::Qez::Init), then Analytics::Init.
    static void Init();
};

}  // namespace Tablewise

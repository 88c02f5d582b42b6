#pragma once
// The component of the first scene, "Splash": it starts the remote configuration, waits out the
// engine's own splash and the first 2 s of the process, brings in the UI scene "Main" and the loading
// page, fades the logo and the background out, and one frame into that hand-over starts the SDK.
#include "engine/core/game_object.h"
#include "engine/runtime/routine.h"
#include "engine/runtime/task.h"

namespace Engine {
class SpriteRenderer;
}

namespace Vorlane::UI {

class SplashScreen : public Engine::Behaviour {
public:
    static constexpr const char* kSceneName = "Splash";
    static constexpr const char* kMainSceneName = "Main";
    static constexpr double kMinimumSeconds = 2.0;
    static constexpr float kLogoFadeSeconds = 1.0f;
    static constexpr float kBackgroundFadeSeconds = 0.3f;

    SplashScreen(Engine::SpriteRenderer* logo, Engine::SpriteRenderer* background)
        : _logo(logo), _background(background) {}

    void OnStart() override;

private:
    Engine::Routine Run();

    Engine::Ref<Engine::SpriteRenderer> _logo;
    Engine::Ref<Engine::SpriteRenderer> _background;
};

}  // namespace Vorlane::UI

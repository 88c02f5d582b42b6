// The desktop program. For now it boots the engine headless, runs an empty start scene for a few
// hundred frames and exits.
#include <cstdlib>
#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/runtime/frame_loop.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/time.h"
#include "engine/scene/scene_manager.h"

int main(int argc, char** argv) {
    int frames = 300;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
    }
    Engine::SceneManager::AddToBuild("Start", "Scenes/Start", [](Engine::Scene) {});
    Engine::Boot();
    Engine::Time::SetTargetFrameRate(60);
    for (int i = 0; i < frames && !Engine::FrameLoop::QuitRequested(); ++i)
        Engine::FrameLoop::RunFrame(1.0 / 60.0);
    Engine::Log::Info(Engine::Format("Ran {0} frames of scene {1}.", Engine::Time::FrameCount(),
                                     Engine::SceneManager::GetActiveScene().Name()));
    return 0;
}

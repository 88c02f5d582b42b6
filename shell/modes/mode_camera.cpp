/*
 * Keeps one process-wide camera finder and sends each lookup through it. An engine reset empties
 * the finder, after which lookups give null until another is set.
 */
#include "shell/modes/mode_camera.h"

#include "engine/runtime/engine_reset.h"

namespace Tablewise {

namespace {
SpriteCameraFinder& Finder() {
    static auto* finder = [] {
        Engine::AddResetHook([] { Finder() = nullptr; });
        return new SpriteCameraFinder();
    }();
    return *finder;
}
}  // namespace

void ModeCameras::SetSpriteCameraFinder(SpriteCameraFinder finder) {
    Finder() = std::move(finder);
}

std::shared_ptr<ModeCamera> ModeCameras::GetSpriteCamera(int layer, bool useObjectLayer) {
    auto& finder = Finder();
    return finder ? finder(layer, useObjectLayer) : nullptr;
}

}  // namespace Tablewise

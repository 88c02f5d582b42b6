#include "engine/render/render_settings.h"

#include <algorithm>

#include "engine/runtime/engine_reset.h"

namespace Engine {

namespace {
constexpr float kDefaultShadowDistance = 150.0f;
float g_shadowDistance = kDefaultShadowDistance;
const bool g_resetHooked = [] {
    AddResetHook([] { g_shadowDistance = kDefaultShadowDistance; });
    return true;
}();
}  // namespace

float RenderSettings::ShadowDistance() {
    return g_shadowDistance;
}
void RenderSettings::SetShadowDistance(float distance) {
    g_shadowDistance = std::max(0.0f, distance);
}

}  // namespace Engine

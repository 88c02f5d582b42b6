/*
 * Keeps the shadow distance in a settings object fetched from the Context on each call, and stores
 * a negative distance as zero.
 */
#include "engine/render/render_settings.h"

#include <algorithm>

#include "engine/core/context.h"

namespace Engine {

namespace {
struct Settings {
    float shadowDistance = 150.0f;
};
Settings& S() {
    return Context::Get<Settings>();
}
}  // namespace

float RenderSettings::ShadowDistance() {
    return S().shadowDistance;
}
void RenderSettings::SetShadowDistance(float distance) {
    S().shadowDistance = std::max(0.0f, distance);
}

}  // namespace Engine

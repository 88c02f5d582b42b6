#pragma once
// Settings the renderers share.

namespace Engine {

class RenderSettings {
public:
    // How far from the camera shadows are drawn, in world units (150 at start and after a reset).
    static float ShadowDistance();
    static void SetShadowDistance(float distance);
};

}  // namespace Engine

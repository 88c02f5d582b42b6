#pragma once

namespace Engine {
class GameObject;
}

class LayerExtensions {
public:
    // The object and everything under it, depth first and children in order; nothing for none.
    static void SetLayerRecursive(Engine::GameObject* sceneObject, int layer);
};

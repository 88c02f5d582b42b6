/*
 * Puts a whole subtree on one layer by recursing through the transforms, each object set before
 * its children.
 */
#include "shell/widgets/layer_extensions.h"

#include "engine/core/game_object.h"

void LayerExtensions::SetLayerRecursive(Engine::GameObject* sceneObject, int layer) {
    if (!sceneObject) return;
    sceneObject->SetLayer(layer);
    for (Engine::Transform* child : sceneObject->GetTransform()->Children())
        SetLayerRecursive(child->GetGameObject(), layer);
}

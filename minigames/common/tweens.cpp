/*
 * Tweens a world position over the floor plane by packing x and z into a two-component value,
 * whose y therefore carries z. When the reference yields null, the getter reports the origin and
 * the setter writes nothing.
 */
#include "minigames/common/tweens.h"

#include "engine/tween/tweens.h"

namespace Tablewise::Minigames {

Engine::Tween MoveXZ(Engine::Transform* t, Engine::Vector3 end, float duration) {
    Engine::Ref<Engine::Transform> ref(t);
    return Engine::Tweens::To(
               [ref] {
                   Engine::Transform* at = ref.Get();
                   Engine::Vector3 p = at ? at->Position() : Engine::Vector3(0, 0, 0);
                   return Engine::Vector2(p.x, p.z);
               },
               [ref](Engine::Vector2 v) {
                   if (Engine::Transform* at = ref.Get()) at->SetPosition({v.x, at->Position().y, v.y});
               },
               Engine::Vector2(end.x, end.z), duration)
        .SetTarget(t);
}

}  // namespace Tablewise::Minigames

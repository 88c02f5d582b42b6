#pragma once
// Tweens the modes share beyond the engine's.
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace Tablewise::Minigames {

// Moves the transform's world position towards `end` in x and z only: y stays what it is each frame
// (a walk over a floor that something else may raise). The transform is the tween's target.
Engine::Tween MoveXZ(Engine::Transform* t, Engine::Vector3 end, float duration);

}  // namespace Tablewise::Minigames

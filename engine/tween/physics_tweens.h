#pragma once
// Tweens of rigid bodies: they move and turn the body through MovePosition and MoveRotation, so a
// kinematic body travels in the physics steps and pushes what is in its way. The body is the target.
#include "engine/physics/rigidbody.h"
#include "engine/tween/tweens.h"

namespace Engine::Tweens {

Tween Move(Rigidbody* body, Vector3 end, float duration);
Tween MoveX(Rigidbody* body, float end, float duration);
Tween MoveY(Rigidbody* body, float end, float duration);
Tween MoveZ(Rigidbody* body, float end, float duration);
// Euler angles in degrees, world space; AddLocal and AddWorld turn from the start by the amount.
Tween Rotate(Rigidbody* body, Vector3 end, float duration, RotateMode mode = RotateMode::Shortest);
Tween RotateQuaternion(Rigidbody* body, Quaternion end, float duration);

}  // namespace Engine::Tweens

#pragma once
// The tween kinds: values through getters and setters, transforms, punch, shake, jump, paths,
// delayed calls and virtual floats. Every tween starts running; its start value is read when it
// starts (after its delay, or when its sequence reaches it).
#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/tween/path.h"
#include "engine/tween/tween.h"

namespace Engine {

// Shortest: to the target angles, each the short way. Beyond360: as far as the numbers say.
// AddLocal, AddWorld: the amount is added about the object's own or the world's axes.
enum class RotateMode { Shortest, Beyond360, AddLocal, AddWorld };

struct PathOptions {
    PathType type = PathType::Linear;
    PathMode mode = PathMode::Full3D;
    // Samples per segment that measure a curve's length.
    int resolution = 10;
    bool closed = false;
    // Above 0: the target turns towards the point this share of the path ahead.
    float lookAhead = 0.0f;
    Vector3 up = Vec3::Up;
};

namespace Tweens {

// Values through a getter and a setter. Quaternions turn the short way.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end, float duration);
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end, float duration);
Tween To(std::function<Vector4()> getter, std::function<void(Vector4)> setter, Vector4 end, float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
Tween To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion end,
         float duration);
// Colour and alpha of anything with a colour getter and setter (texts use these).
Tween ColorTo(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
Tween Fade(std::function<Color()> getter, std::function<void(Color)> setter, float alpha, float duration);
// A float that lives only in the callback.
Tween Virtual(float from, float to, float duration, std::function<void(float)> onValue);
// Calls `action` after `delay` seconds; Restart() on the handle starts the wait again.
Tween DelayedCall(float delay, std::function<void()> action, TweenTimeType type = TweenTimeType::GameTime);

// Transforms (the transform is the target).
Tween Move(Transform* t, Vector3 end, float duration);
Tween MoveX(Transform* t, float end, float duration);
Tween MoveY(Transform* t, float end, float duration);
Tween MoveZ(Transform* t, float end, float duration);
Tween LocalMove(Transform* t, Vector3 end, float duration);
Tween LocalMoveX(Transform* t, float end, float duration);
Tween LocalMoveY(Transform* t, float end, float duration);
Tween LocalMoveZ(Transform* t, float end, float duration);
// Euler angles in degrees.
Tween Rotate(Transform* t, Vector3 end, float duration, RotateMode mode = RotateMode::Shortest);
Tween LocalRotate(Transform* t, Vector3 end, float duration, RotateMode mode = RotateMode::Shortest);
Tween RotateQuaternion(Transform* t, Quaternion end, float duration);
Tween LocalRotateQuaternion(Transform* t, Quaternion end, float duration);
Tween Scale(Transform* t, Vector3 end, float duration);
Tween Scale(Transform* t, float end, float duration);
Tween ScaleX(Transform* t, float end, float duration);
Tween ScaleY(Transform* t, float end, float duration);
Tween ScaleZ(Transform* t, float end, float duration);

// Punch: out by `punch` and back in `vibrato` swings that die away; `elasticity` (0..1) is how far
// the swings reach past the start. Local position, local Euler angles, local scale.
Tween PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchRotation(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
// Shake: `vibrato` random offsets up to `strength` per axis, each turned from the opposite of the
// last by up to `randomness` degrees, dying away when `fadeOut`; back at the start at the end.
// Drawn from the engine's random service when the tween starts.
Tween ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90.0f,
                    bool fadeOut = true);
Tween ShakePosition(Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90.0f,
                    bool fadeOut = true);
Tween ShakeScale(Transform* t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90.0f,
                 bool fadeOut = true);

// `count` hops of height `power` on the way to `end`.
Tween Jump(Transform* t, Vector3 end, float power, int count, float duration);
Tween LocalJump(Transform* t, Vector3 end, float power, int count, float duration);

// Through `points`, starting from where the target stands when the tween starts.
Tween Path(Transform* t, std::vector<Vector3> points, float duration, PathOptions options = {});
Tween LocalPath(Transform* t, std::vector<Vector3> points, float duration, PathOptions options = {});

}  // namespace Tweens

}  // namespace Engine

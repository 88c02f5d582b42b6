/*
 * Plays a mode by looking and pressing: an object's visible bounds become a screen point, and a
 * press and release are scheduled there by frame number. All waiting goes through Frame, which
 * runs the supplied callback and adds one step to the elapsed time, so play advances only when the
 * player asks.
 */
#include "minigames/common/testing/player.h"

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/runtime/time.h"

namespace Tablewise::Minigames::Testing {

Player::Player(Engine::Camera* camera, std::function<void()> runFrame, double step)
    : _camera(camera), _runFrame(std::move(runFrame)), _step(step) {}

void Player::Frame() {
    _runFrame();
    _elapsed += _step;
}

std::optional<Engine::Bounds> Player::VisibleBounds(const Engine::GameObject* object) {
    if (!object || !object->ActiveInHierarchy()) return std::nullopt;
    std::optional<Engine::Bounds> box;
    std::function<void(const Engine::GameObject*)> visit = [&](const Engine::GameObject* go) {
        if (!go->ActiveSelf()) return;
        for (auto* renderer : go->GetComponents<Engine::Renderer>()) {
            if (!renderer->Enabled()) continue;
            Engine::Bounds b = renderer->GetBounds();
            // An empty box is skipped, since encapsulating it would stretch the result to a point
            // where nothing is drawn.
            if (b.Size() == Engine::Vector3(0, 0, 0)) continue;
            if (box)
                box->Encapsulate(b);
            else
                box = b;
        }
        for (Engine::Transform* child : go->GetTransform()->Children()) visit(child->GetGameObject());
    };
    visit(object);
    return box;
}

Engine::Vector2 Player::ScreenPoint(Engine::Vector3 world) const {
    Engine::Vector3 p = _camera->WorldToScreen(world);
    return {p.x, p.y};
}

bool Player::OnScreen(Engine::Vector3 world) const {
    Engine::Vector3 p = _camera->WorldToScreen(world);
    // Depth is tested too, because a point behind the camera can still project to coordinates
    // inside the screen.
    return p.z > 0 && p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(Engine::Screen::Width()) &&
           p.y < static_cast<float>(Engine::Screen::Height());
}

std::optional<Engine::Vector2> Player::WhereIs(const Engine::GameObject* object) const {
    auto box = VisibleBounds(object);
    if (!box || !OnScreen(box->center)) return std::nullopt;
    return ScreenPoint(box->center);
}

void Player::Tap(Engine::Vector2 screen, int holdFrames) {
    auto& script = Engine::Input::Script();
    long long next = Engine::Time::FrameCount() + 1;
    script.PressAt(next, screen);
    script.ReleaseAt(next + holdFrames, screen);
    // With holdFrames 2 the press falls on the next frame and the release two later, so three
    // frames must run for both to be seen.
    for (int i = 0; i <= holdFrames; ++i) Frame();
}

bool Player::Tap(const Engine::GameObject* object, int holdFrames) {
    auto where = WhereIs(object);
    if (!where) return false;
    Tap(*where, holdFrames);
    return true;
}

void Player::Wait(double seconds) {
    // The small margin absorbs rounding in the summed steps, which could otherwise add a frame to
    // a wait that is a whole number of steps.
    for (double t = 0; t < seconds - 1e-9; t += _step) Frame();
}

bool Player::WaitUntil(const std::function<bool()>& condition, double seconds) {
    for (double t = 0; t < seconds; t += _step) {
        if (condition()) return true;
        Frame();
    }
    // Checked once more so that a condition met by the very last frame still counts.
    return condition();
}

}  // namespace Tablewise::Minigames::Testing

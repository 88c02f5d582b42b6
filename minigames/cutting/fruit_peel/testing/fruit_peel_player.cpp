/*
 * Drives a scripted finger over the fruit, one frame at a time. PlayUntil picks a target piece
 * with NearestPeelInSight, steps the finger towards where that piece now shows and runs a frame,
 * until the caller's condition holds or the time is used up. Pieces it fails to remove go into a
 * set that the search skips and that outlives a single call. Drag follows a fixed line and looks
 * at no piece.
 */
#include "minigames/cutting/fruit_peel/testing/fruit_peel_player.h"

#include <cmath>

#include "engine/input/scripted_input.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"
#include "minigames/cutting/fruit_peel/peel_mesh.h"

namespace Tablewise::FruitPeel::Testing {

using Engine::Vector2;
using Engine::Vector3;

FruitPeelPlayer::FruitPeelPlayer(Minigames::Testing::Player& player, FruitPeelSceneManager* mode)
    : _player(player), _mode(mode) {}

bool FruitPeelPlayer::FruitOnScreen(Vector2& min, Vector2& max) const {
    FruitPeelObject* fruit = _mode && _mode->GameManager() ? _mode->GameManager()->Object() : nullptr;
    if (!fruit) return false;
    auto box = Minigames::Testing::Player::VisibleBounds(fruit->GetGameObject());
    if (!box) return false;
    bool first = true;
    // All eight corners are projected, since which of them end up outermost depends on the view.
    // The first seeds the rectangle because the caller's min and max may hold anything.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                Vector2 p = _player.ScreenPoint(box->center + box->extents * Vector3(sx, sy, sz));
                min = first ? p : glm::min(min, p);
                max = first ? p : glm::max(max, p);
                first = false;
            }
    return true;
}

int FruitPeelPlayer::NearestPeelInSight(Vector2 finger) const {
    FruitPeelObject* fruit = _mode && _mode->GameManager() ? _mode->GameManager()->Object() : nullptr;
    if (!fruit) return -1;
    const Engine::Transform* t = fruit->GetTransform();
    const Vector3 eye = _player.GetCamera()->GetTransform()->Position();
    int best = -1;
    float bestDistance = 0;
    const auto& pieces = fruit->PeelMesh()->Pieces();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].IsVisible || _givenUp.count(static_cast<int>(i))) continue;
        const FruitPieceData& piece = *pieces[i].Triangle;
        Vector3 centre = t->TransformPoint(piece.PieceCenter);
        Vector3 normal = t->TransformDirection(glm::cross(piece.V1 - piece.V0, piece.V2 - piece.V0));
        // A piece without area has no direction, and normalizing a zero vector would give NaN.
        if (glm::dot(normal, normal) < 1e-12f) continue;
        // A cosine under 0.3 means the face is turned more than about 72 degrees from the eye.
        // Nothing here tests whether other peel covers the piece; PlayUntil's limit on the age of
        // a target deals with that.
        if (glm::dot(glm::normalize(normal), glm::normalize(eye - centre)) < 0.3f) continue;
        if (!_player.OnScreen(centre)) continue;
        float distance = glm::distance(_player.ScreenPoint(centre), finger);
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

bool FruitPeelPlayer::PlayUntil(const std::function<bool()>& done, double seconds) {
    Vector2 min, max;
    if (!FruitOnScreen(min, max)) return false;
    FruitPeelObject* fruit = _mode->GameManager()->Object();
    const Vector2 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
    // With no peel in sight the finger sweeps up and down across the fruit while it turns.
    auto sweep = [&](double t) {
        return Vector2(centre.x, centre.y + static_cast<float>(std::sin(2 * 3.14159265358979 * t / 1.7)) * half.y);
    };
    auto& script = Engine::Input::Script();
    Vector2 finger = centre;
    script.Press(finger);
    int target = -1, age = 0;
    bool finished = false;
    for (double t = 0; t < seconds; t += 1.0 / 60.0) {
        if (done()) {
            finished = true;
            break;
        }
        const auto& pieces = fruit->PeelMesh()->Pieces();
        // A target chosen at age 0 is chased for 41 frames; the next pass makes age 41 and gives
        // it up. This must precede the search below, which could otherwise return the same piece
        // again.
        if (target >= 0 && ++age > 40) _givenUp.insert(target);  // out of reach, behind a bulge
        if (target < 0 || !pieces[static_cast<std::size_t>(target)].IsVisible || age > 40) {
            target = NearestPeelInSight(finger);
            age = 0;
        }
        Vector2 goal = target >= 0 ? _player.ScreenPoint(fruit->GetTransform()->TransformPoint(
                                         pieces[static_cast<std::size_t>(target)].Triangle->PieceCenter))
                                   : sweep(t);
        Vector2 step = goal - finger;
        float length = glm::length(step);
        if (length > MaxStep) step *= MaxStep / length;
        finger += step;
        script.MoveTo(finger);
        _player.Frame();
        ++_framesHeld;
    }
    script.Release(finger);
    _player.Frame();
    // Asked once more, so that a condition met by the last held frame or by lifting the finger
    // still counts.
    return finished || done();
}

void FruitPeelPlayer::Drag(Vector2 from, Vector2 to, int frames) {
    auto& script = Engine::Input::Script();
    script.Press(from);
    // Each point is seen by the frame run after it is set: the press gets a frame at `from`, and
    // `to` is reached in the release frame. With 0 frames the press and the release share one
    // frame.
    for (int i = 1; i <= frames; ++i) {
        _player.Frame();
        ++_framesHeld;
        script.MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
    }
    script.Release(to);
    _player.Frame();
}

}  // namespace Tablewise::FruitPeel::Testing

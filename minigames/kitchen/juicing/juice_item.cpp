/*
 * Moves one vegetable and its cut line with tweens, and works out from its height how much has
 * been ground. One sequence serves showing, lowering, raising and hiding, another serves grinding,
 * and a new one replaces the last of its kind. Grinding updates _currentLength, which the moves
 * then use to return to the height reached and Grind uses to shorten the time left. Crushed
 * reports progress on each update and Completed the end.
 */
#include "minigames/kitchen/juicing/juice_item.h"

#include <cmath>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tweens.h"

namespace Tablewise::Juicing {

using Engine::Ease;
using Engine::Vector4;

namespace {
bool IsZero(float v) {
    return std::fabs(v) < 1e-6f;
}
}  // namespace

int JuiceItem::BottomPointId() {
    static const int id = Engine::Shader::PropertyId("_BottomPoint");
    return id;
}

Engine::Material* JuiceItem::Material() {
    if (!_material && Mesh) {
        _material = Mesh->GetMaterial();
        if (_material) _material->SetVector(BottomPointId(), Vector4(0, MinValue, 0, 0));
    }
    return _material;
}

float JuiceItem::Y() const {
    return GetTransform()->LocalPosition().y;
}

// Without a material the tween reads zero and writes nothing but still runs, so a move joined with
// it keeps its timing.
Engine::Tween JuiceItem::BottomPointTo(float y, float time) {
    Engine::Material* material = Material();
    auto tween = Engine::Tweens::To(
        [material] { return material ? material->GetVector(BottomPointId()) : Vector4(0); },
        [material](Vector4 v) {
            if (material) material->SetVector(BottomPointId(), v);
        },
        Vector4(0, y, 0, 0), time);
    tween.SetTarget(this);
    return tween;
}

void JuiceItem::Init(float percentageGlass, float grindingTime) {
    _percentageGlass = percentageGlass;
    _grindingTime = grindingTime;
    if (Engine::Material* material = Material()) material->SetColor(_shaderColor);
}

Engine::Task<> JuiceItem::Show(float animationTime) {
    _moveSequence.Kill();
    // A vegetable already ground returns to DistanceKnife above the height it had reached. With
    // MaxFillPointY 0, MinFillPointY -2, DistanceKnife 0.3 and half its length gone, that is 0.3 -
    // 0.5 * 2 = -0.7, and MoveDown then takes it to -1.
    float target =
        IsZero(_currentLength) ? MaxFillPointY : MaxFillPointY + DistanceKnife - _currentLength * Travel();
    // Once grinding has begun the cut is raised by the same DistanceKnife, so it keeps its place
    // on the mesh.
    float bottom = MinValue + (_isProgressStarted ? DistanceKnife : 0.0f);
    _moveSequence = Engine::Tweens::NewSequence();
    _moveSequence.Append(Engine::Tweens::LocalMoveY(GetTransform(), target, animationTime))
        .Join(BottomPointTo(bottom, animationTime))
        .SetEase(Ease::OutCirc);
    co_await _moveSequence;
}

Engine::Task<> JuiceItem::MoveDown(float time) {
    _moveSequence.Kill();
    _moveSequence = Engine::Tweens::NewSequence();
    _moveSequence
        .Append(Engine::Tweens::LocalMoveY(GetTransform(), Y() - DistanceKnife - MaxFillPointY, time))
        .Join(BottomPointTo(MinValue, time))
        .SetEase(Ease::InQuart);
    co_await _moveSequence;
}

Engine::Task<> JuiceItem::MoveUp(float time) {
    _moveSequence.Kill();
    float target =
        IsZero(_currentLength) ? MaxFillPointY : DistanceKnife + MaxFillPointY - Travel() * _currentLength;
    _moveSequence = Engine::Tweens::NewSequence();
    _moveSequence.Append(Engine::Tweens::LocalMoveY(GetTransform(), target, time))
        .Join(BottomPointTo(MinValue + DistanceKnife, time));
    co_await _moveSequence;
}

Engine::Task<> JuiceItem::Hide(float animationTime) {
    _moveSequence.Kill();
    // Hiding also stops the grinding, since both sequences move the same height.
    _grindSequence.Kill();
    float y = Y();
    _moveSequence = Engine::Tweens::NewSequence();
    _moveSequence.Append(Engine::Tweens::LocalMoveY(GetTransform(), InitPositionY, animationTime))
        .Join(BottomPointTo(InitPositionY - y + MinValue, animationTime));
    // The cut climbs with the vegetable: from -1 to an InitPositionY of 3 is 4, so it ends at
    // MinValue + 4.
    co_await _moveSequence;
}

void JuiceItem::Grind() {
    _isProgressStarted = true;
    // Only the remaining length is paid for: at _currentLength 0.5 a grinding time of 4 leaves 2.
    GrindTo(1.0f, (1.0f - _currentLength) * _grindingTime);
}

void JuiceItem::GrindTo(float stage, float time) {
    _grindSequence.Kill();
    const float travel = Travel();
    _grindSequence = Engine::Tweens::NewSequence();
    _grindSequence.Append(Engine::Tweens::LocalMoveY(GetTransform(), MaxFillPointY - travel * stage, time))
        .Join(BottomPointTo(MinValue, time))
        .OnUpdate([this, travel] {
            // With the numbers in Show, a height of -1.3 gives a length of 0.65. Progress takes
            // off 0.3 / 2 = 0.15 for the lowering onto the knife, which grinds nothing, and so is
            // 0.5. A travel of 0 or less counts as fully ground and avoids the division.
            _currentLength = travel > 0 ? std::fabs(Y() / travel) : 1.0f;
            _currentProgress = _currentLength - (travel > 0 ? DistanceKnife / travel : 0.0f);
            Crushed(_currentProgress);
        })
        .OnComplete([this] {
            if (_currentLength >= 1.0f) {
                // Set before Completed is raised, so its handlers already see the vegetable as
                // crushed.
                _isCompletelyCrushed = true;
                Completed();
            }
        });
}

void JuiceItem::StopGrind() {
    // Height and _currentLength stay as they are, and the next Grind goes on from there.
    _grindSequence.Kill();
}

void JuiceItem::OnDestroy() {
    _grindSequence.Kill();
    _moveSequence.Kill();
    Completed.Clear();
    Crushed.Clear();
}

}  // namespace Tablewise::Juicing

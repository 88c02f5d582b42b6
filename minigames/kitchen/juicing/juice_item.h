#pragma once
// A vegetable of the juicer: it waits out of the way, is shown above the knife, lowered onto it,
// ground down (its mesh cut off at "_BottomPoint" as it sinks through the knife) and lifted off.
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/render/gradient.h"
#include "engine/runtime/task.h"
#include "engine/tween/tween.h"
#include "minigames/kitchen/juicing/juicing_types.h"

namespace Engine {
class Material;
class MeshRenderer;
}  // namespace Engine

namespace Tablewise::Juicing {

class JuiceItem : public Engine::Behaviour {
public:
    static int BottomPointId();

    Engine::Event<> Completed;
    Engine::Event<float> Crushed;

    void Init(float percentageGlass, float grindingTime);
    void Grind();
    void StopGrind();
    Engine::Task<> Show(float animationTime);
    Engine::Task<> MoveUp(float time);
    Engine::Task<> MoveDown(float time);
    Engine::Task<> Hide(float animationTime);

    // The renderer's own material; its "_BottomPoint" is set to MinValue on first use.
    Engine::Material* Material();
    bool IsCompletelyCrushed() const { return _isCompletelyCrushed; }
    bool IsProgressStarted() const { return _isProgressStarted; }
    float PercentageGlass() const { return _percentageGlass; }
    // The share is reached; a share of 0 or less counts as reached from the start.
    bool IsCompleted() const { return _percentageGlass <= 0.0f || _currentProgress >= _percentageGlass; }
    float CurrentLength() const { return _currentLength; }
    float CurrentProgress() const { return _currentProgress; }
    float GrindingTime() const { return _grindingTime; }
    // The running grinding and move, for the machine that stops them.
    Engine::Sequence& GrindSequence() { return _grindSequence; }
    bool IsMoving() const { return _moveSequence.IsActive(); }

    void OnDestroy() override;

    // Designer fields.
    JuiceItemType Type = JuiceItemType::Carrot;
    Engine::MeshRenderer* Mesh = nullptr;
    float InitPositionY = 0;
    float MaxFillPointY = 0;
    float MinFillPointY = 0;
    float HideTime = 1.5f;
    float DistanceKnife = 0.3f;
    float MinValue = 0;
    Engine::Color _shaderColor{1, 1, 1, 1};
    Engine::Color BlendingColor1{1, 1, 1, 1};
    Engine::Color BlendingColor2{1, 1, 1, 1};
    Engine::Color EmissionColor{1, 1, 1, 1};
    Engine::Gradient FruitGradient;
    Engine::Gradient JuiceGradient;

private:
    float Travel() const { return MaxFillPointY - MinFillPointY; }
    float Y() const;
    void GrindTo(float stage, float time);
    Engine::Tween BottomPointTo(float y, float time);

    Engine::Sequence _grindSequence;
    Engine::Sequence _moveSequence;
    Engine::Material* _material = nullptr;
    float _currentLength = 0;
    float _currentProgress = 0;
    float _grindingTime = 0;
    float _percentageGlass = 0;
    bool _isCompletelyCrushed = false;
    bool _isProgressStarted = false;
};

}  // namespace Tablewise::Juicing

#pragma once
// Juicing's controls: the two selection buttons that pick the vegetable and one progress bar per
// vegetable (the hold area that grinds while held is the kit's TapArea).
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/tween/tween.h"
#include "minigames/kitchen/juicing/juicing_config.h"
#include "ui/input/controls.h"

namespace Engine {
class Collider;
class MeshRenderer;
class SpriteRenderer;
}  // namespace Engine

namespace Tablewise {
class ProgressBar;
}

namespace Tablewise::Juicing {

class JuiceItem;

class SelectButton : public Engine::Behaviour, public Vorlane::UI::IHoldable {
public:
    static constexpr float MoveTime = 0.15f;

    Engine::Event<Tablewise::Juicing::JuiceItemType> Down;
    Engine::Event<> Release;

    void Init(const UIData& uiData);
    // Raised (selectable, enabled) or pressed (disabled). A button that was given no vegetable stays
    // hidden and disabled whatever is asked.
    void SetVisibility(bool value, bool isAnimated);
    // The collider on or off; always off for a button that was given no vegetable.
    void SetInputEnabled(bool value);
    Engine::Collider* Collider();
    Tablewise::Juicing::JuiceItemType JuiceItemType() const { return _juiceItemType; }
    bool HasType() const { return _hasType; }

    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnHold(Vorlane::UI::InputPoint point) override {}
    void OnRelease(Vorlane::UI::InputPoint point) override;
    void OnDestroy() override;

    // Designer fields.
    Engine::MeshRenderer* _meshRenderer = nullptr;
    // The slot the button stands in: hidden with a button that was given no vegetable.
    Engine::MeshRenderer* _socket = nullptr;
    Engine::SpriteRenderer* _icon = nullptr;
    float _upPosition = -0.05f;
    float _downPosition = 0;

private:
    void MoveBody(float z, bool animated);

    Engine::Tween _tweener;
    Engine::Collider* _collider = nullptr;
    Engine::MaterialPropertyBlock _materialPropertyBlock;
    Tablewise::Juicing::JuiceItemType _juiceItemType = JuiceItemType::Carrot;
    bool _hasType = false;
};

class JuiceProgressBar : public Engine::Behaviour {
public:
    static constexpr float CompletionTime = 0.35f;

    void OnCreate() override;
    void OnDestroy() override;
    void Init(const UIData& uiData);
    void SetData(JuiceItem* juiceItem);
    void Clear();
    float Value() const;
    JuiceItem* Item() const { return _juiceItem; }
    // The completion jump has been played.
    bool IsFull() const { return _full; }

    // Designer fields.
    Tablewise::ProgressBar* _progressBar = nullptr;
    Engine::Transform* _topCircle = nullptr;
    Engine::SpriteRenderer* _topSprite = nullptr;
    Engine::SpriteRenderer* _icon = nullptr;

private:
    static constexpr Engine::Vector3 TopOffset{0, 0.3f, 0};
    void OnCrushed(float progress);
    void PlayCompletion();

    JuiceItem* _juiceItem = nullptr;
    Engine::EventToken _crushed = 0;
    bool _listening = false;
    bool _full = false;
    Engine::Color _progressColor{1, 1, 1, 1};
    Engine::Vector3 _initTopCirclePosition{0, 0, 0};
    Engine::Sequence _completion;
};

}  // namespace Tablewise::Juicing

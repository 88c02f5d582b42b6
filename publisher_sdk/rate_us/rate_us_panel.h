#pragma once
// The SDK's own rate-us panel: a dimmed background, a title, a review text and yes and no buttons,
// shown and hidden with their tweens.
#include <functional>

#include "engine/render/canvas.h"
#include "engine/render/canvas_widgets.h"
#include "engine/render/label.h"
#include "publisher_sdk/components/auto_singleton.h"

namespace Qez::UI::RateUS {

class RateUsPanelMiddle : public Components::AutoSingletonBehaviour<RateUsPanelMiddle> {
public:
    // Builds the panel (hidden) under `parent`, its fields set before its creation step runs.
    static Engine::GameObject* Build(Engine::Transform* parent);

    void Open(std::function<void()> onComplete);
    void Close(std::function<void()> onComplete);
    void OnYes(std::function<void()> onComplete);
    bool IsOpen() const { return GetGameObject()->ActiveSelf(); }

    Engine::Image* Background() const { return _bg; }
    Engine::Label* TitleText() const { return _titleText; }
    Engine::Label* ReviewText() const { return _reviewText; }
    Engine::Button* YesButton() const { return _yesButton; }
    Engine::Button* NoButton() const { return _noButton; }

    static constexpr float kBackgroundAlpha = 0.4f;

protected:
    void OnSingletonCreate() override;

private:
    Engine::Image* _bg = nullptr;
    Engine::Label* _titleText = nullptr;
    Engine::Label* _reviewText = nullptr;
    Engine::Button* _yesButton = nullptr;
    Engine::Button* _noButton = nullptr;
};

}  // namespace Qez::UI::RateUS

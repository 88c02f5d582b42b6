#pragma once
// The game's bases over the framework's three view kinds: pages that appear and leave within the call,
// popups and message boxes that dim what lies behind them, and the two animated bases that scale and
// fade their container.
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/runtime/task.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "shell/views/fade_screen.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_page.h"
#include "ui/views/base_popup.h"

namespace Engine {
class SpriteRenderer;
class Transform;
}  // namespace Engine

namespace Tablewise {
class Button;
}

namespace Vorlane::UI {

class Text;

class Page : public BasePage {
public:
    // Both complete within the call.
    void PlayAnimationOpen(View* previousView) override;
    void PlayAnimationClose(View* nextView) override;
};

// The fade screen a popup or message box holds while it is open; cleared when it goes back.
using FadeScreenHandle = Engine::Ref<Tablewise::FadeScreen>;

class Popup : public BasePopup {
public:
    void PlayAnimationOpen(View* previousView) override;
    void PlayAnimationClose(View* nextView) override;
    Tablewise::FadeScreen* HeldFadeScreen() const { return FadeScreen.Get(); }

protected:
    FadeScreenHandle FadeScreen;
};

class MessageBox : public BaseMessageBox {
public:
    void PlayAnimationOpen(View* previousView) override;
    void PlayAnimationClose(View* nextView) override;
    Tablewise::FadeScreen* HeldFadeScreen() const { return FadeScreen.Get(); }

protected:
    FadeScreenHandle FadeScreen;
};

// What the two animated bases share: the container, the close areas and the collected renderers.
class AnimatedViewParts {
public:
    static constexpr float AlphaOnOpen = 1.0f;
    static constexpr float AlphaOnClose = 0.3f;

    AnimatedViewParts(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons);

    Engine::Transform* Container() const { return _container.Get(); }
    // Container's local x and y scale back to 1, z kept.
    void ResetContainerScale();
    // Alpha on every collected sprite renderer and text, colours kept.
    void SetAlpha(float value);
    // A new sequence fading every collected sprite renderer, then every collected text.
    Engine::Sequence DOFade(float value, float duration, float delay, Engine::Ease ease);

protected:
    void OpenSequence(View* view, std::function<void()> complete);
    Engine::Sequence CloseSequence(View* view);
    void Collect(Engine::GameObject* root);
    void SubscribeCloseAreas(View* view);

    Engine::Ref<Engine::Transform> _container;
    std::vector<Engine::Ref<Tablewise::Button>> _closeAreaButtons;
    std::vector<Engine::Ref<Text>> _texts;
    std::vector<Engine::Ref<Engine::SpriteRenderer>> _spriteRenderers;
};

class AnimatedPopup : public Popup, public AnimatedViewParts {
public:
    explicit AnimatedPopup(Engine::Transform* container = nullptr,
                           std::vector<Tablewise::Button*> closeAreaButtons = {})
        : AnimatedViewParts(container, std::move(closeAreaButtons)) {}

    // Close areas close the view. Subclasses that want them call the base.
    void OnViewCreate() override;
    void PlayAnimationOpen(View* previousView) override { PlayDefaultAnimationOpen(); }
    void PlayAnimationClose(View* nextView) override { PlayDefaultAnimationClose(); }
    void PlayDefaultAnimationOpen();
    void PlayDefaultAnimationClose();

private:
    Engine::Task<void> CloseAsync();
};

// Dims only when its open parameters hold "IsShowFade" true, on the message-box layer.
class AnimatedMessageBox : public MessageBox, public AnimatedViewParts {
public:
    static constexpr const char* IsShowFadeKey = "IsShowFade";

    explicit AnimatedMessageBox(Engine::Transform* container = nullptr,
                                std::vector<Tablewise::Button*> closeAreaButtons = {})
        : AnimatedViewParts(container, std::move(closeAreaButtons)) {}

    void OnViewCreate() override;
    void PlayAnimationOpen(View* previousView) override { PlayDefaultAnimationOpen(); }
    void PlayAnimationClose(View* nextView) override { PlayDefaultAnimationClose(); }
    void PlayDefaultAnimationOpen();
    void PlayDefaultAnimationClose();

private:
    Engine::Task<void> CloseAsync();
};

}  // namespace Vorlane::UI

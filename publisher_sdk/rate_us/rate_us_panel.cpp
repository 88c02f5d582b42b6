/*
 * Builds the rate-us panel in code and animates it. Build leaves the texts empty, and Open fills
 * them from the remote configuration each time, fades the background in and then grows the title
 * and buttons. The review text stays at scale zero until OnYes, which swaps the buttons for it,
 * waits a moment and closes the panel. Each step starts from the completion of the one before and
 * looks the panel up through a Ref, so if the panel is destroyed the chain ends there and the
 * caller's callback is not run.
 */
#include "publisher_sdk/rate_us/rate_us_panel.h"

#include "engine/tween/tweens.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"

namespace Qez::UI::RateUS {

using Internal::GameConfig::QezGameConfig;
using Keys = QezGameConfig::GlobalConfigKeys;
using OverrideKeys = QezGameConfig::OverrideGlobalConfigKeys;

namespace {
Engine::RectTransform* Rect(const std::string& name, Engine::Transform* parent, Engine::Vector2 min,
                            Engine::Vector2 max) {
    auto* go = Engine::GameObject::Create(name, parent);
    auto* rect = go->AddComponent<Engine::RectTransform>();
    rect->SetAnchors(min, max);
    // With no size of its own the rect fills exactly the span between its anchors: {0.1, 0.35} to
    // {0.9, 0.65} covers 80% of the parent's width and 30% of its height.
    rect->SetSizeDelta({0, 0});
    return rect;
}

Engine::Label* MakeLabel(Engine::RectTransform* rect, int size) {
    auto* label = rect->GetGameObject()->AddComponent<Engine::Label>();
    label->SetFontSize(size);
    label->SetAlignment(Engine::TextAlignment::MiddleCenter);
    label->SetColor({0.1f, 0.1f, 0.1f, 1});
    return label;
}

Engine::Button* MakeButton(const std::string& name, Engine::Transform* parent, Engine::Vector2 min,
                           Engine::Vector2 max, const std::string& caption, Engine::Color color) {
    auto* rect = Rect(name, parent, min, max);
    rect->GetGameObject()->AddComponent<Engine::Image>()->SetColor(color);
    auto* button = rect->GetGameObject()->AddComponent<Engine::Button>();
    // The caption is a child stretched over the whole button.
    auto* text = MakeLabel(Rect("Caption", rect->GetTransform(), {0, 0}, {1, 1}), 44);
    text->SetText(caption);
    text->SetColor({1, 1, 1, 1});
    // The caption covers the button, so it must not take the pointer hits meant for it.
    text->SetRaycastTarget(false);
    return button;
}

Engine::Transform* T(Engine::Component* c) {
    return c->GetTransform();
}

Engine::Tween Fade(Engine::Graphic* graphic, float alpha, float duration) {
    // The tween may still run after the graphic is destroyed; the getter then gives an empty
    // colour and the setter does nothing.
    Engine::Ref<Engine::Graphic> g(graphic);
    return Engine::Tweens::Fade([g] { return g.Get() ? g->GetColor() : Engine::Color{}; },
                                [g](Engine::Color c) {
                                    if (auto* target = g.Get()) target->SetColor(c);
                                },
                                alpha, duration)
        .SetTarget(graphic);
}

void SetAlpha(Engine::Graphic* graphic, float alpha) {
    auto c = graphic->GetColor();
    c.a = alpha;
    graphic->SetColor(c);
}
}  // namespace

Engine::GameObject* RateUsPanelMiddle::Build(Engine::Transform* parent) {
    auto* panel = Rect("RateUsPanel", parent, {0, 0}, {1, 1});
    auto* go = panel->GetGameObject();
    auto* bg = go->AddComponent<Engine::Image>();
    bg->SetColor({0, 0, 0, kBackgroundAlpha});
    // Everything below hangs on the card and is placed in fractions of it. The yes button takes
    // 0.55 to 0.9 of its width and the no button 0.1 to 0.45, so both are 35% wide with a 10% gap.
    auto* card = Rect("Card", panel->GetTransform(), {0.1f, 0.35f}, {0.9f, 0.65f});
    card->GetGameObject()->AddComponent<Engine::Image>()->SetColor({1, 1, 1, 1});
    auto* title = MakeLabel(Rect("Title", card->GetTransform(), {0.05f, 0.62f}, {0.95f, 0.92f}), 56);
    auto* review = MakeLabel(Rect("ReviewText", card->GetTransform(), {0.05f, 0.3f}, {0.95f, 0.6f}), 44);
    auto* yes = MakeButton("YesButton", card->GetTransform(), {0.55f, 0.08f}, {0.9f, 0.3f}, "Yes",
                           {0.2f, 0.7f, 0.35f, 1});
    auto* no = MakeButton("NoButton", card->GetTransform(), {0.1f, 0.08f}, {0.45f, 0.3f}, "No",
                          {0.6f, 0.6f, 0.6f, 1});
    // Added after the children exist, so that the pointers below can be filled in straight away.
    auto* made = go->AddComponent<RateUsPanelMiddle>();
    made->_bg = bg;
    made->_titleText = title;
    made->_reviewText = review;
    made->_yesButton = yes;
    made->_noButton = no;
    return go;
}

void RateUsPanelMiddle::OnSingletonCreate() {
    GetGameObject()->SetActive(false);
}

void RateUsPanelMiddle::Open(std::function<void()> onComplete) {
    // The object is inactive from creation or from the last Close.
    GetGameObject()->SetActive(true);
    auto& config = QezGameConfig::Instance();
    _titleText->SetText(config.GetStringValueWithOverride(Keys::RateUsTitleText, OverrideKeys::RateUsTitleText));
    _reviewText->SetText(config.GetStringValueWithOverride(Keys::RateUsText, OverrideKeys::RateUsText));
    // Sets the start state on every opening, since an earlier OnYes leaves the buttons at zero and
    // the review text at full size. The review text is zeroed here but not grown below.
    for (Engine::Component* c : std::initializer_list<Engine::Component*>{_titleText, _reviewText, _yesButton, _noButton})
        T(c)->SetLocalScale({0, 0, 0});
    SetAlpha(_bg, 0);
    Engine::Ref<RateUsPanelMiddle> self(this);
    // The background goes from 0 to 0.4 alpha in 0.2 s and the rest grows in another 0.2 s, about
    // 0.4 s in all.
    Fade(_bg, kBackgroundAlpha, 0.2f).OnComplete([self, onComplete] {
        auto* panel = self.Get();
        if (!panel) return;
        Engine::Tweens::Scale(T(panel->_titleText), 1.0f, 0.2f).SetTarget(panel->_titleText);
        Engine::Tweens::Scale(T(panel->_yesButton), 1.0f, 0.2f).SetTarget(panel->_yesButton);
        // The three scale tweens start together and last equally long, so the last one alone can
        // report that the panel is open.
        Engine::Tweens::Scale(T(panel->_noButton), 1.0f, 0.2f).SetTarget(panel->_noButton).OnComplete([onComplete] {
            if (onComplete) onComplete();
        });
    });
}

void RateUsPanelMiddle::OnYes(std::function<void()> onComplete) {
    auto* reviewRect = _reviewText->GetGameObject()->GetComponent<Engine::RectTransform>();
    // The resting position is taken before the shift and is where the text later slides back to:
    // from y = 0 it drops to -100 and returns to 0. The jump is not seen, because after Open the
    // text is still at scale zero.
    Engine::Vector2 position = reviewRect->AnchoredPosition();
    reviewRect->SetAnchoredPosition({position.x, position.y - 100});
    Engine::Ref<RateUsPanelMiddle> self(this);
    Engine::Tweens::Scale(T(_yesButton), 0.0f, 0.15f).SetTarget(_yesButton);
    // From the click to Close takes about 1.275 s: 0.15 for the buttons to shrink, 0.2 of delay
    // while the text fades in, 0.3 for the slide and 0.625 to read it.
    Engine::Tweens::Scale(T(_noButton), 0.0f, 0.15f).SetTarget(_noButton).OnComplete([self, position, onComplete] {
        auto* panel = self.Get();
        if (!panel) return;
        Engine::Label* review = panel->_reviewText;
        T(review)->SetLocalScale({1, 1, 1});
        // Made transparent in the same step that gives it full size, so the text fades in rather
        // than popping up.
        SetAlpha(review, 0);
        Fade(review, 1, 0.2f);
        Engine::Ref<Engine::RectTransform> rect(review->GetGameObject()->GetComponent<Engine::RectTransform>());
        Engine::Tweens::To([rect] { return rect.Get() ? rect->AnchoredPosition() : Engine::Vector2{}; },
                           [rect](Engine::Vector2 v) {
                               if (auto* r = rect.Get()) r->SetAnchoredPosition(v);
                           },
                           position, 0.3f)
            .SetDelay(0.2f)
            .SetTarget(review)
            .OnComplete([self, onComplete] {
                Engine::Tweens::DelayedCall(0.625f,
                                            [self, onComplete] {
                                                if (auto* p = self.Get()) p->Close(onComplete);
                                            },
                                            Engine::TweenTimeType::RealTime)
                    .SetTarget(self.Get());
            });
    });
}

void RateUsPanelMiddle::Close(std::function<void()> onComplete) {
    // Hidden first, so the callback already finds IsOpen false. The callback may be empty.
    GetGameObject()->SetActive(false);
    if (onComplete) onComplete();
}

}  // namespace Qez::UI::RateUS

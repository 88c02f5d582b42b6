/*
 * Moves the game's views on and off screen and reports back to the framework when they are done. A
 * view is shown at 0, 0 and parked at 1000, 1000 when closed. Popups and message boxes may also
 * borrow a fade screen from the recycler, hold it in their FadeScreen field while open and return
 * it before the close is reported. The animated bases share one opening and one closing sequence,
 * which work on the renderers collected at their start. Completion is reported last, because the
 * framework may act on it.
 */
#include "shell/views/view_bases.h"

#include "engine/render/sprite_renderer.h"
#include "engine/runtime/cancellation.h"
#include "engine/tween/render_tweens.h"
#include "shell/views/view_param_extensions.h"
#include "shell/widgets/animation_extensions.h"
#include "shell/widgets/buttons.h"
#include "ui/recycler/recycler.h"
#include "ui/text/text.h"

namespace Vorlane::UI {

namespace {

// World x and y of the view, z kept.
void PlaceAt(View* view, float x, float y) {
    Engine::Vector3 p = view->Position();
    view->SetPosition({x, y, p.z});
}

void ScaleXY(Engine::Transform* t, float value) {
    if (!t) return;
    Engine::Vector3 s = t->LocalScale();
    t->SetLocalScale({value, value, s.z});
}

// Takes the view's fade screen back to the recycler and forgets it.
void GiveBack(FadeScreenHandle& fadeScreen) {
    // The release comes before the reset, which empties the handle this pointer is read from.
    Recycler::Release(fadeScreen.Get());
    fadeScreen.Reset();
}

// The plain transitions of Popup and MessageBox (both dim on the popup layer). `fadeScreen` is the
// view's own field: the lifetime token binds the routine to the view, so it never resumes after it.
Engine::Task<void> DimmedOpen(View* view, FadeScreenHandle& fadeScreen, Engine::CancellationToken lifetime) {
    // A screen still held means the last close never finished: it goes back rather than stay up.
    if (fadeScreen) GiveBack(fadeScreen);
    fadeScreen = Recycler::Get<Tablewise::FadeScreen>();
    if (fadeScreen)
        co_await fadeScreen->Fade(Tablewise::FadeScreen::DefaultInColor, 0.8f, 0.3f, LayerManager::Popup());
    // Placed only once the dimming has finished, so the view appears over an already dark
    // background; with no fade screen it appears at once.
    PlaceAt(view, 0, 0);
    view->CompleteAnimationOpen();
}

Engine::Task<void> DimmedClose(View* view, FadeScreenHandle& fadeScreen, Engine::CancellationToken lifetime) {
    // The reverse of the opening: the view leaves first, then the background clears.
    PlaceAt(view, 1000, 1000);
    if (fadeScreen) co_await fadeScreen->Fade(0.0f, 0.3f, LayerManager::Popup());
    GiveBack(fadeScreen);
    // The handle is empty by now, so an opening started in response to this call finds no old
    // screen to give back.
    view->CompleteAnimationClose();
}

}  // namespace

void Page::PlayAnimationOpen(View* previousView) {
    PlaceAt(this, 0, 0);
    CompleteAnimationOpen();
}

void Page::PlayAnimationClose(View* nextView) {
    PlaceAt(this, 1000, 1000);
    CompleteAnimationClose();
}

void Popup::PlayAnimationOpen(View* previousView) {
    // Returns while the fade is still running; the routine reports the completion itself.
    DimmedOpen(this, FadeScreen, Engine::LifetimeToken(this)).Forget();
}

void Popup::PlayAnimationClose(View* nextView) {
    DimmedClose(this, FadeScreen, Engine::LifetimeToken(this)).Forget();
}

void MessageBox::PlayAnimationOpen(View* previousView) {
    DimmedOpen(this, FadeScreen, Engine::LifetimeToken(this)).Forget();
}

void MessageBox::PlayAnimationClose(View* nextView) {
    DimmedClose(this, FadeScreen, Engine::LifetimeToken(this)).Forget();
}

AnimatedViewParts::AnimatedViewParts(Engine::Transform* container,
                                     std::vector<Tablewise::Button*> closeAreaButtons)
    : _container(container) {
    // Null buttons are stored as they come and skipped by SubscribeCloseAreas.
    for (Tablewise::Button* button : closeAreaButtons) _closeAreaButtons.emplace_back(button);
}

void AnimatedViewParts::ResetContainerScale() {
    ScaleXY(_container.Get(), 1);
}

void AnimatedViewParts::SetAlpha(float value) {
    // Works on the lists of the last Collect, so it changes nothing before the first one;
    // renderers destroyed since then are skipped.
    for (const auto& renderer : _spriteRenderers) {
        if (!renderer) continue;
        Engine::Color c = renderer->GetColor();
        c.a = value;
        renderer->SetColor(c);
    }
    for (const auto& text : _texts) {
        if (!text) continue;
        Engine::Color c = text->Color();
        c.a = value;
        text->SetColor(c);
    }
}

Engine::Sequence AnimatedViewParts::DOFade(float value, float duration, float delay, Engine::Ease ease) {
    // Every fade is inserted at position 0, so they run side by side and the length does not grow
    // with the number of renderers.
    Engine::Sequence sequence = Engine::Tweens::NewSequence();
    for (const auto& renderer : _spriteRenderers)
        if (renderer)
            sequence.Insert(
                0, Engine::Tweens::Fade(renderer.Get(), value, duration).SetEase(ease).SetDelay(delay));
    for (const auto& text : _texts)
        if (text)
            sequence.Insert(
                0, AnimationExtensions::DOFade(text.Get(), value, duration).SetEase(ease).SetDelay(delay));
    return sequence;
}

void AnimatedViewParts::Collect(Engine::GameObject* root) {
    // Emptied first, so that repeated openings and closings do not pile up duplicates or keep
    // renderers that have left the view.
    _texts.clear();
    _spriteRenderers.clear();
    for (Text* text : root->GetComponentsInChildren<Text>(true)) _texts.emplace_back(text);
    for (Engine::SpriteRenderer* renderer : root->GetComponentsInChildren<Engine::SpriteRenderer>(true))
        _spriteRenderers.emplace_back(renderer);
}

// Collects the renderers and runs the opening: from 0.45 up to 1.03, 0.99 and 1 in x and y, the
// renderers fading in meanwhile, 0.616 s in all with its delay of 0.13 s.
void AnimatedViewParts::OpenSequence(View* view, std::function<void()> complete) {
    Collect(view->GetGameObject());
    // Needs the lists filled by Collect. Alpha and scale are set before the view is moved in, so
    // it never shows at full size before the animation starts.
    SetAlpha(0);
    ScaleXY(_container.Get(), 0.45f);
    PlaceAt(view, 0, 0);
    Engine::Transform* c = _container.Get();  // none: the timing stays, nothing scales
    // The fade joins the first step and, at 0.155 s, ends within its 0.189 s, so it adds no
    // length: 0.13 + 0.189 + 0.162 + 0.135 = 0.616.
    Engine::Tweens::NewSequence()
        .Append(AnimationExtensions::DOScaleXY(c, 1.03f, 0.189f).SetEase(Engine::Ease::OutSine))
        .Join(DOFade(AlphaOnOpen, 0.155f, 0, Engine::Ease::Linear))
        .Append(AnimationExtensions::DOScaleXY(c, 0.99f, 0.162f).SetEase(Engine::Ease::InOutSine))
        .Append(AnimationExtensions::DOScaleXY(c, 1.0f, 0.135f).SetEase(Engine::Ease::InOutSine))
        .SetDelay(0.13f)
        .OnComplete(std::move(complete));
}

// The closing: up to 1.03, then down to 0.67 while the renderers fade to 0.3; 0.27 s.
Engine::Sequence AnimatedViewParts::CloseSequence(View* view) {
    Collect(view->GetGameObject());
    Engine::Transform* c = _container.Get();
    // The fade starts with the shrink at 0.108 s and outlasts it, 0.162 s against 0.135 s, so it
    // sets the end: 0.108 + 0.162 = 0.27.
    Engine::Sequence sequence = Engine::Tweens::NewSequence();
    sequence.Append(AnimationExtensions::DOScaleXY(c, 1.03f, 0.108f).SetEase(Engine::Ease::InSine))
        .Append(AnimationExtensions::DOScaleXY(c, 0.67f, 0.135f).SetEase(Engine::Ease::InSine))
        .Join(DOFade(AlphaOnClose, 0.162f, 0, Engine::Ease::InOutSine));
    return sequence;
}

void AnimatedViewParts::SubscribeCloseAreas(View* view) {
    // The handlers hold a Ref, so a button that outlives the view closes nothing. Each call adds
    // another handler, so this belongs in the view's creation and not in its opening.
    Engine::Ref<View> owner(view);
    for (const auto& button : _closeAreaButtons)
        if (button)
            button->Click += [owner] {
                if (owner) owner->Close();
            };
}

void AnimatedPopup::OnViewCreate() {
    Popup::OnViewCreate();
    SubscribeCloseAreas(this);
}

void AnimatedPopup::PlayDefaultAnimationOpen() {
    Engine::Ref<AnimatedPopup> self(this);
    OpenSequence(this, [self] {
        if (self) self->CompleteAnimationOpen();
    });
    // A screen still held is kept as it is, unlike in DimmedOpen, which swaps it. The fade is not
    // awaited: the opening completes with the scale sequence, whatever the screen is doing.
    if (!FadeScreen) {
        FadeScreen = Recycler::Get<Tablewise::FadeScreen>();
        if (FadeScreen)
            FadeScreen->Fade(Tablewise::FadeScreen::DefaultInColor, 1.0f, 0.8f, LayerManager::Popup(), {});
    }
}

void AnimatedPopup::PlayDefaultAnimationClose() {
    CloseAsync().Forget();
}

Engine::Task<void> AnimatedPopup::CloseAsync() {
    co_await CloseSequence(this);
    // The sequence left the renderers at 0.3, so they are restored for the next showing. The
    // container stays at 0.67 until OpenSequence sets its scale again.
    SetAlpha(AlphaOnOpen);
    PlaceAt(this, 1000, 1000);
    if (FadeScreen) {
        co_await FadeScreen->Fade(AlphaOnClose, 0.3f, LayerManager::Popup());
        // Returned only after the awaited fade, so the recycler does not receive a screen that is
        // still changing.
        GiveBack(FadeScreen);
    }
    CompleteAnimationClose();
}

void AnimatedMessageBox::OnViewCreate() {
    MessageBox::OnViewCreate();
    SubscribeCloseAreas(this);
}

void AnimatedMessageBox::PlayDefaultAnimationOpen() {
    Engine::Ref<AnimatedMessageBox> self(this);
    OpenSequence(this, [self] {
        if (self) self->CompleteAnimationOpen();
    });
    // A missing key reads as false: no screen is taken, and CloseAsync then goes straight from
    // parking the view to reporting completion.
    if (!FadeScreen && ViewParamExtensions::GetValueOrDefault<bool>(Param(), IsShowFadeKey, false)) {
        FadeScreen = Recycler::Get<Tablewise::FadeScreen>();
        if (FadeScreen)
            FadeScreen->Fade(Tablewise::FadeScreen::DefaultInColor, 1.0f, 0.4f, LayerManager::MessageBox(),
                             {});
    }
}

void AnimatedMessageBox::PlayDefaultAnimationClose() {
    CloseAsync().Forget();
}

Engine::Task<void> AnimatedMessageBox::CloseAsync() {
    co_await CloseSequence(this);
    SetAlpha(AlphaOnOpen);
    PlaceAt(this, 1000, 1000);
    if (FadeScreen) {
        // Fades on the same layer as the opening, and is awaited so that the box counts as closed
        // only when the dimming is gone.
        co_await FadeScreen->Fade(0.0f, 0.3f, LayerManager::MessageBox());
        GiveBack(FadeScreen);
    }
    CompleteAnimationClose();
}

}  // namespace Vorlane::UI

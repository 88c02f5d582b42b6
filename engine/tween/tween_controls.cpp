// Settings of a tween, the controls and queries on its handle, and the default ease.
#include <algorithm>
#include <cmath>

#include "engine/tween/ease.h"
#include "engine/tween/tween_manager.h"

namespace Engine::detail {

void SetEase(TweenCore* c, Ease ease, float overshoot, float period) {
    timeline::Slow(*c);
    // Unset is resolved now, so a later change of the default ease does not reach this tween.
    c->ease = ease == Ease::Unset ? Manager::Get().defaultEase : ease;
    bool flash = c->ease == Ease::Flash || c->ease == Ease::InFlash || c->ease == Ease::OutFlash ||
                 c->ease == Ease::InOutFlash;
    // For the flash eases `overshoot` carries the number of flashes. NaN stands for a value not
    // given, as the shorter SetEase overloads pass it.
    if (flash && !Easing::FlashCountValid(overshoot)) {
        Log::Warning("Flash ease: the number of flashes must be a finite count; the default is used");
        overshoot = std::numeric_limits<float>::quiet_NaN();
    }
    // Custom with no stored curve would have nothing to call. If SetCustomEase stored one earlier,
    // that curve is used again.
    if (c->ease == Ease::Custom && !c->customEase) c->ease = Ease::Linear;
    c->overshoot = overshoot;
    c->period = period;
}

void SetCustomEase(TweenCore* c, std::function<float(float)> curve) {
    timeline::Slow(*c);
    c->customEase = std::move(curve);
    // An empty function takes the tween back to the default ease.
    c->ease = c->customEase ? Ease::Custom : Manager::Get().defaultEase;
}

void SetDelay(TweenCore* c, float seconds) {
    if (c->started) return;
    // Negative and NaN delays become 0.
    c->delay = std::max(0.0f, seconds);
    // The delay shifts where the tween begins and ends inside a sequence, so the sequences around
    // it need a new layout.
    timeline::MarkAncestorsDirty(*c, false);
}

void SetLoops(TweenCore* c, int loops, LoopType type) {
    c->loops = loops;
    c->loopType = type;
    // The known fast stretch was worked out for the old loop settings; -infinity marks it as
    // unknown.
    c->fastUntil = -kInfinity;
    timeline::MarkAncestorsDirty(*c, false);
}

void SetRelative(TweenCore* c, bool relative) {
    // The plugin resolves this flag when it reads its start value, so a change after the start
    // would come too late. The same holds for `from`.
    if (!c->started) c->relative = relative;
}
void SetFrom(TweenCore* c, bool from) {
    if (!c->started) c->from = from;
}
void SetSpeedBased(TweenCore* c, bool speedBased) {
    // A sequence has no plugin to tell the distance it travels, so a speed means nothing for it.
    if (c->started || c->isSequence) return;
    c->speedBased = speedBased;
    timeline::MarkAncestorsDirty(*c, false);
}
void SetTarget(TweenCore* c, const Object* target) {
    // The shared pointer keeps the life block readable after the object is gone; `life` is the raw
    // copy kept among the fields every update reads. A null target leaves both empty, which counts
    // as alive.
    c->target = target ? target->Life() : nullptr;
    c->life = c->target.get();
    // A target already gone: the tween dies before it would write to it.
    if (c->life && !c->life->alive) timeline::KillCore(*c, true);
}
void SetTimeType(TweenCore* c, TweenTimeType type) {
    c->timeType = type;
}
void SetAutoKill(TweenCore* c, bool autoKill) {
    c->autoKill = autoKill;
}

void SetCallback(TweenCore* c, CallbackSlot slot, std::function<void()> callback) {
    // The block is taken from the pool with the first callback set, and Despawn gives it back.
    if (!c->callbacks) c->callbacks = Manager::Get().NewCallbacks();
    auto& fn = c->callbacks->slots[SlotIndex(slot)];
    fn = std::move(callback);
    ++c->callbacks->version;
    // The bit mirrors whether the slot is filled, so passing an empty function removes a callback.
    if (fn)
        c->listeners |= 1u << SlotIndex(slot);
    else
        c->listeners &= ~(1u << SlotIndex(slot));
}

}  // namespace Engine::detail

namespace Engine {

using detail::TweenCore;

// ---- Handles --------------------------------------------------------------------------------

TweenCore* TweenControl::Core() const {
    return detail::LiveCore(_core, _generation);
}

Tween Tween::FromCore(TweenCore* core) {
    Tween t;
    if (core) {
        // Copying the generation ties the handle to this life of the record; once the record is
        // reused, the numbers differ and the handle is dead.
        t._core = core;
        t._generation = core->generation;
    }
    return t;
}

bool TweenControl::IsActive() const {
    return Core() != nullptr;
}

bool TweenControl::IsPlaying() const {
    TweenCore* c = Core();
    if (!c || c->complete) return false;
    // Inside a sequence the tween's own flag does not decide: the outermost sequence does, so a
    // paused root makes its steps read as not playing.
    TweenCore* root = c;
    while (root->parent) root = root->parent;
    return root->playing && !root->complete;
}

float TweenControl::Duration(bool includeLoops) const {
    TweenCore* c = Core();
    if (!c) return 0.0f;
    return static_cast<float>(includeLoops ? detail::timeline::FullDuration(*c)
                                           : detail::timeline::LoopDuration(*c));
}

float TweenControl::Elapsed(bool includeLoops) const {
    TweenCore* c = Core();
    if (!c || c->before) return 0.0f;
    if (includeLoops) return static_cast<float>(c->position);
    int k;
    double inLoop;
    // Splits the position into a loop number and the time within that loop: 2.5 seconds into
    // one-second loops leaves 0.5.
    detail::timeline::Decompose(c->position, detail::timeline::LoopDuration(*c),
                                detail::timeline::EffectiveLoops(*c), k, inLoop);
    return static_cast<float>(inLoop);
}

float TweenControl::Delay() const {
    TweenCore* c = Core();
    return c ? static_cast<float>(c->delay) : 0.0f;
}

int TweenControl::Loops() const {
    TweenCore* c = Core();
    return c ? c->loops : 0;
}

void TweenControl::Play() {
    TweenCore* c = Core();
    // A step of a sequence is driven by its parent's timeline, so this call and the other playback
    // controls ignore it. Kill alone goes on for a step.
    if (c && !c->parent) detail::Control(c, [](TweenCore& x) { detail::timeline::PlayTop(x); });
}

void TweenControl::Pause() {
    TweenCore* c = Core();
    if (c && !c->parent) {
        c->playing = false;
        detail::timeline::Slow(*c);
    }
}

void TweenControl::Restart(bool includeDelay) {
    TweenCore* c = Core();
    if (c && !c->parent)
        detail::Control(c, [=](TweenCore& x) { detail::timeline::RestartTop(x, includeDelay); });
}

void TweenControl::Rewind(bool includeDelay) {
    TweenCore* c = Core();
    if (c && !c->parent)
        detail::Control(c, [=](TweenCore& x) { detail::timeline::RewindTop(x, includeDelay); });
}

void TweenControl::Goto(float time, bool andPlay) {
    TweenCore* c = Core();
    if (c && !c->parent)
        detail::Control(c, [=](TweenCore& x) { detail::timeline::GotoTop(x, time, andPlay); });
}

void TweenControl::Complete() {
    TweenCore* c = Core();
    if (!c || c->parent) return;
    auto& m = detail::Manager::Get();
    // From user code of another tween: after that code returns (a tween's own is pending below).
    if (m.InCallback() && !c->advancing && !c->complete) {
        // The generation is queued with the record, so the request names this life of the tween
        // and not a later one in the same record.
        m.Defer({detail::Manager::Deferred::Kind::Complete, c, c->generation, nullptr});
        return;
    }
    detail::Control(c, [](TweenCore& x) { detail::timeline::CompleteTop(x); });
}

void TweenControl::Kill(bool complete) {
    TweenCore* c = Core();
    if (!c) return;
    auto& m = detail::Manager::Get();
    // Only a completing kill waits for the running callback to return; a plain kill goes ahead at
    // once.
    if (complete && !c->parent && m.InCallback() && !c->advancing && !c->complete) {
        m.Defer({detail::Manager::Deferred::Kind::KillCompleting, c, c->generation, nullptr});
        return;
    }
    detail::Control(c, [=](TweenCore& x) { detail::timeline::KillTop(x, complete); });
}

Task<bool> TweenControl::Completion() const {
    if (TweenCore* c = Core()) {
        if (c->complete) return Task<bool>::FromResult(true);
        // The source is made on the first request and shared by later ones, so several awaiters
        // wait on the same end.
        if (!c->completion) c->completion.emplace();
        return c->completion->GetTask();
    }
    // The record remembers the outcome of the life that ended last. A late awaiter gets it while
    // the generations match; after a further life has ended in the record, or for a default
    // handle, the answer is false.
    if (_core && _core->retiredGeneration == _generation)
        return Task<bool>::FromResult(_core->retiredCompleted);
    return Task<bool>::FromResult(false);
}

detail::TaskAwaiter<bool> TweenControl::operator co_await() const {
    return Completion().operator co_await();
}

namespace Tweens {

Ease DefaultEase() {
    return detail::Manager::Get().defaultEase;
}

void SetDefaultEase(Ease ease) {
    // Unset would refer to itself and Custom needs a curve that belongs to one tween, so neither
    // can be the default; both give OutQuad.
    detail::Manager::Get().defaultEase = (ease == Ease::Unset || ease == Ease::Custom) ? Ease::OutQuad : ease;
}

}  // namespace Tweens

}  // namespace Engine

#pragma once
// Tweens and sequences. A `Tween` or `Sequence` is a handle to a pooled tween: once the tween is
// killed (by hand, by its target's destruction or after its end) the handle goes dead and every
// call on it does nothing. Tweens run in phase 8 of the frame (see engine/README.md, "Tweens").
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/runtime/task.h"
#include "engine/tween/ease.h"

namespace Engine {

enum class LoopType : std::uint8_t { Restart, Yoyo, Incremental };
// Game-time tweens stand still at time scale 0; real-time ones run on the unscaled clock.
enum class TweenTimeType : std::uint8_t { GameTime, RealTime };

namespace detail {
struct TweenCore;
}

// What every tween and sequence handle offers besides its chained settings.
class TweenControl {
public:
    // Alive: not killed yet. A default handle is never active.
    bool IsActive() const;
    // Active, not paused and not at its end.
    bool IsPlaying() const;
    // One loop, or all loops (infinite for endless loops). 0 for a speed-based tween not yet started.
    float Duration(bool includeLoops = true) const;
    // Time played, without the delay; within the current loop when `includeLoops` is false.
    float Elapsed(bool includeLoops = true) const;
    float Delay() const;
    int Loops() const;

    void Play();
    void Pause();
    // Back to the start, values included, then play.
    void Restart(bool includeDelay = true);
    // Back to the start, values included, paused.
    void Rewind(bool includeDelay = true);
    // Sends the tween to `time` (loops included, delay excluded), running its update callback and
    // the step-complete and complete callbacks of what it passes; paused afterwards unless `andPlay`.
    void Goto(float time, bool andPlay = false);
    // Jumps to the end (of the current loop for endless loops) and completes.
    void Complete();
    void Kill(bool complete = false);

    // Resumes when the tween completes (true) or is killed before completing (false). A tween that
    // has already ended gives a finished task.
    Task<bool> Completion() const;
    detail::TaskAwaiter<bool> operator co_await() const;

    detail::TweenCore* Core() const;  // null once dead
    friend bool operator==(const TweenControl& a, const TweenControl& b) {
        return a._core == b._core && a._generation == b._generation;
    }

protected:
    TweenControl() = default;
    TweenControl(detail::TweenCore* core, std::uint32_t generation) : _core(core), _generation(generation) {}

    detail::TweenCore* _core = nullptr;
    std::uint32_t _generation = 0;
};

namespace detail {
void SetEase(TweenCore* c, Ease ease, float overshoot, float period);
void SetCustomEase(TweenCore* c, std::function<float(float)> curve);
void SetDelay(TweenCore* c, float seconds);
void SetLoops(TweenCore* c, int loops, LoopType type);
void SetRelative(TweenCore* c, bool relative);
void SetFrom(TweenCore* c, bool from);
void SetSpeedBased(TweenCore* c, bool speedBased);
void SetTarget(TweenCore* c, const Object* target);
void SetTimeType(TweenCore* c, TweenTimeType type);
void SetAutoKill(TweenCore* c, bool autoKill);
enum class CallbackSlot { Start, Play, Update, StepComplete, Complete, Kill };
void SetCallback(TweenCore* c, CallbackSlot slot, std::function<void()> callback);
}  // namespace detail

// The chained settings, returning the handle's own type.
template <class Self>
class TweenSettings : public TweenControl {
public:
    // Ease::Unset picks the default ease.
    Self& SetEase(Ease ease) { return Do(detail::SetEase, ease, NAN, NAN); }
    // Back's overshoot, Elastic's amplitude, Flash's number of flashes.
    Self& SetEase(Ease ease, float overshoot) { return Do(detail::SetEase, ease, overshoot, NAN); }
    // Elastic's amplitude and period; Flash's number of flashes and decay.
    Self& SetEase(Ease ease, float overshoot, float period) { return Do(detail::SetEase, ease, overshoot, period); }
    Self& SetEase(std::function<float(float)> curve) { return Do(detail::SetCustomEase, std::move(curve)); }
    // An interval in front of the tween (not repeated by loops). Only before it starts.
    Self& SetDelay(float seconds) { return Do(detail::SetDelay, seconds); }
    // -1 loops for ever (inside a sequence, -1 counts as 1).
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) { return Do(detail::SetLoops, loops, type); }
    // The end value is an offset from the start value read when the tween starts.
    Self& SetRelative(bool relative = true) { return Do(detail::SetRelative, relative); }
    // Runs from the given value to the value found when the tween starts.
    Self& From(bool from = true) { return Do(detail::SetFrom, from); }
    // The duration reads as units per second; resolved when the tween starts.
    Self& SetSpeedBased(bool speedBased = true) { return Do(detail::SetSpeedBased, speedBased); }
    // The object whose destruction kills the tween silently, and the key of Tweens::Kill(target).
    Self& SetTarget(const Object* target) { return Do(detail::SetTarget, target); }
    Self& SetTimeType(TweenTimeType type) { return Do(detail::SetTimeType, type); }
    // On by default: a tween is killed after its end.
    Self& SetAutoKill(bool autoKill) { return Do(detail::SetAutoKill, autoKill); }

    Self& OnStart(std::function<void()> f) { return Cb(detail::CallbackSlot::Start, std::move(f)); }
    Self& OnPlay(std::function<void()> f) { return Cb(detail::CallbackSlot::Play, std::move(f)); }
    Self& OnUpdate(std::function<void()> f) { return Cb(detail::CallbackSlot::Update, std::move(f)); }
    Self& OnStepComplete(std::function<void()> f) { return Cb(detail::CallbackSlot::StepComplete, std::move(f)); }
    Self& OnComplete(std::function<void()> f) { return Cb(detail::CallbackSlot::Complete, std::move(f)); }
    Self& OnKill(std::function<void()> f) { return Cb(detail::CallbackSlot::Kill, std::move(f)); }

protected:
    using TweenControl::TweenControl;

private:
    template <class F, class... A>
    Self& Do(F f, A&&... args) {
        if (auto* c = Core()) f(c, std::forward<A>(args)...);
        return static_cast<Self&>(*this);
    }
    Self& Cb(detail::CallbackSlot slot, std::function<void()> f) {
        if (auto* c = Core()) detail::SetCallback(c, slot, std::move(f));
        return static_cast<Self&>(*this);
    }
};

class Tween : public TweenSettings<Tween> {
public:
    Tween() = default;
    static Tween FromCore(detail::TweenCore* core);
};

// A timeline of tweens, intervals and callbacks. Steps can be added until the sequence starts;
// a tween can join one sequence, before it has been updated.
class Sequence : public TweenSettings<Sequence> {
public:
    Sequence() = default;
    static Sequence FromCore(detail::TweenCore* core);
    operator Tween() const { return Tween::FromCore(Core()); }

    // After everything added so far.
    Sequence& Append(const TweenControl& tween);
    // Together with the step added last (after that step's delay).
    Sequence& Join(const TweenControl& tween);
    // At a time on the sequence's timeline; a negative time starts the step already under way.
    Sequence& Insert(float time, const TweenControl& tween);
    // At the start, moving everything else later by the tween's length.
    Sequence& Prepend(const TweenControl& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);
};

namespace Tweens {

// The ease of tweens that name none (sequences themselves run linear unless given one).
Ease DefaultEase();
void SetDefaultEase(Ease ease);

Sequence NewSequence();

// Kills every tween whose target is `target`; returns how many.
int Kill(const Object* target, bool complete = false);
int KillAll(bool complete = false);

}  // namespace Tweens

}  // namespace Engine

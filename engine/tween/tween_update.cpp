// The per-frame update: timing, callbacks, moving tweens and sequences along their timelines, and
// the top-level controls that update runs. Its helpers stay in one file so that the loop inlines them.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/log.h"
#include "engine/runtime/frame_loop.h"
#include "engine/runtime/time.h"
#include "engine/tween/tween_manager.h"

namespace Engine::detail {

namespace {

// A target is looked at only when some object has died since every target was last seen alive.
inline bool TargetOk(const TweenCore& c) {
    if (!c.life) return true;
    const Manager* m = g_manager;
    if (m && m->updating && !m->passCheckAll &&
        LifeBlock::deaths.load(std::memory_order_relaxed) == m->passDeaths)
        return true;
    return c.life->alive;
}

struct AdvancingGuard {
    TweenCore& c;
    bool was;
    explicit AdvancingGuard(TweenCore& core) : c(core), was(core.advancing) { c.advancing = true; }
    ~AdvancingGuard() { c.advancing = was; }
};

// ---- Timing helpers -------------------------------------------------------------------------

void EnsureLayout(TweenCore& s);

double LoopDuration(TweenCore& c) {
    if (c.isSequence) {
        EnsureLayout(c);
        return c.layoutDuration;
    }
    return (c.speedBased && !c.speedResolved) ? 0.0 : c.duration;
}

// Endless loops inside a sequence, or of nothing, run once.
int EffectiveLoops(TweenCore& c) {
    int n = c.loops == 0 ? 1 : c.loops;
    if (n < 0 && (c.parent || LoopDuration(c) <= kEps)) n = 1;
    return n;
}

double FullDuration(TweenCore& c) {
    int n = EffectiveLoops(c);
    return n < 0 ? kInfinity : LoopDuration(c) * n;
}

// A timeline position as (loop, time within it); a loop's exact end shows as that loop at its end.
inline void Decompose(double pos, double d, int n, int& k, double& inLoop) {
    if (n == 1 && d > kEps) {
        k = 0;
        inLoop = pos >= d - kEps ? d : std::max(0.0, pos);
        return;
    }
    if (d <= kEps) {
        k = std::max(0, (n < 0 ? 1 : n) - 1);
        inLoop = 0;
        return;
    }
    double j = std::floor((pos + kEps) / d);
    if (j >= 1 && std::fabs(pos - j * d) <= kEps) {
        k = static_cast<int>(j) - 1;
        inLoop = d;
    } else {
        k = static_cast<int>(j);
        inLoop = std::max(0.0, pos - j * d);
    }
    if (n > 0 && k > n - 1) {
        k = n - 1;
        inLoop = d;
    }
}

// How many loop ends lie at or before `pos`.
long long LoopEnds(double pos, double d, int n) {
    if (pos == kBefore) return 0;
    if (d <= kEps) return n < 0 ? 1 : n;
    auto e = static_cast<long long>(std::floor((pos + kEps) / d));
    if (n > 0) e = std::min<long long>(e, n);
    return std::max<long long>(e, 0);
}

inline float EaseOf(const TweenCore& c, double share) {
    float t = static_cast<float>(share);
    if (c.ease == Ease::OutQuad) {  // the default, ahead of the switch
        float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
        return 1.0f - u * u;
    }
    switch (c.ease) {
        // The common ones here, without a call.
        case Ease::Linear:
            return std::clamp(t, 0.0f, 1.0f);
        case Ease::OutQuad: {
            float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
            return 1.0f - u * u;
        }
        case Ease::Custom:
            return c.customEase ? c.customEase(std::clamp(t, 0.0f, 1.0f)) : t;
        // Only these read their parameters (kept with the colder fields).
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic:
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack:
        case Ease::Flash:
        case Ease::InFlash:
        case Ease::OutFlash:
        case Ease::InOutFlash:
            return Easing::Evaluate(c.ease, t, c.overshoot, c.period);
        default:
            return Easing::Evaluate(c.ease, t);
    }
}

inline double Share(const TweenCore& c, int k, double inLoop, double d) {
    double s = d > kEps ? inLoop / d : 1.0;
    if (c.loopType == LoopType::Yoyo && (k % 2) == 1) s = 1.0 - s;
    return s;
}

// Whole changes an incremental loop has added: of the tween's own loops and of every incremental
// sequence around it (scaled by what one full run of the tween adds).
int NetRuns(TweenCore& c) {
    int n = EffectiveLoops(c);
    switch (c.loopType) {
        case LoopType::Restart:
            return 1;
        case LoopType::Yoyo:
            return n % 2;
        case LoopType::Incremental:
            return n;
    }
    return 1;
}
double IncrementsNested(TweenCore* c) {
    double own = c->loopType == LoopType::Incremental ? c->loopIndex : 0;
    if (!c->parent) return own;
    return own + NetRuns(*c) * IncrementsNested(c->parent);
}
inline double Increments(TweenCore* c) {
    if (!c->parent) return c->loopType == LoopType::Incremental ? c->loopIndex : 0;
    return IncrementsNested(c);
}

void MarkAncestorsDirty(TweenCore& c, bool changed) {
    for (TweenCore* p = c.parent; p; p = p->parent) {
        p->layoutDirty = true;
        if (changed) p->layoutChanged = true;
    }
}

// ---- Callbacks ------------------------------------------------------------------------------

void Fire(TweenCore& c, CallbackSlot slot) {
    int i = SlotIndex(slot);
    if (!(c.listeners & (1u << i))) return;
    auto& fn = c.callbacks->slots[i];
    if (!fn) return;
    // Moved out while it runs, so that a callback may replace itself safely.
    std::function<void()> f = std::move(fn);
    fn = nullptr;
    std::uint32_t version = c.callbacks->version;
    InvokeGuarded(f, "tween callback");
    if (c.callbacks && c.callbacks->version == version && !c.callbacks->slots[i])
        c.callbacks->slots[i] = std::move(f);
}

void Resolve(TweenCore& c, bool completed) {
    if (!c.completion) return;
    TaskCompletionSource<bool> source = std::move(*c.completion);
    c.completion.reset();
    UserCode user;
    source.TrySetResult(completed);
}

// ---- Moving along a timeline ----------------------------------------------------------------

void MoveTo(TweenCore& c, double target, bool fire);

// The next frame gives the tween the full update (see `fastUntil`).
inline void Slow(TweenCore& c) {
    c.fastUntil = -kInfinity;
}

void KillCore(TweenCore& c, bool silent) {
    if (c.killed) return;
    c.killed = true;
    c.playing = false;
    Slow(c);
    c.retiredGeneration = c.generation;
    c.retiredCompleted = c.hasCompleted;
    ++c.generation;
    for (auto& step : c.steps)
        if (step.child) KillCore(*step.child, silent);
    if (!silent) Fire(c, CallbackSlot::Kill);
    Resolve(c, c.hasCompleted);
    if (!c.parent) {
        ++Manager::Get().killedSinceCompact;
        --Manager::Get().liveTop;
    }
}

void Startup(TweenCore& c, bool fire) {
    c.started = true;
    if (c.isSequence) {
        EnsureLayout(c);
    } else {
        Plugin(c)->Startup(c);
        if (c.speedBased && !c.speedResolved) {
            double speed = c.duration;
            double distance = Plugin(c)->Distance();
            c.duration = speed > 0 ? distance / speed : 0.0;
            c.speedResolved = true;
            MarkAncestorsDirty(c, true);
        }
    }
    if (fire) Fire(c, CallbackSlot::Start);
}

void FinishAdvance(TweenCore& c, double old, double target, double d, int n, bool fire, bool reachedEnd) {
    if (reachedEnd) c.hasCompleted = true;
    if (fire && c.listeners) {
        Fire(c, CallbackSlot::Update);
        if (c.killed) return;
        if (c.listeners & (1u << SlotIndex(CallbackSlot::StepComplete))) {
            long long from = LoopEnds(old, d, n), to = LoopEnds(target, d, n);
            for (long long j = from; j < to; ++j) {
                Fire(c, CallbackSlot::StepComplete);
                if (c.killed) return;
            }
        }
    }
    if (!reachedEnd) return;
    if (fire) {
        if (c.hasPlugin) Plugin(c)->OnEnd(c);
        if (c.killed) return;
        Fire(c, CallbackSlot::Complete);
        if (c.killed) return;
    }
    // A top-level tween that is killed after its end tells its awaiters then.
    if (c.parent || !c.autoKill) Resolve(c, true);
}

void AdvanceTweener(TweenCore& c, double target, bool fire, bool fromBefore) {
    double d = (c.speedBased && !c.speedResolved) ? 0.0 : c.duration;
    int n = c.loops == 0 ? 1 : c.loops;
    if (n < 0 && (c.parent || d <= kEps)) n = 1;
    bool endless = n < 0;
    double full = endless ? kInfinity : d * n;
    double old = fromBefore ? kBefore : c.position;
    target = std::max(0.0, target);
    if (!endless && target >= full - kEps) target = full;
    int k;
    double inLoop;
    Decompose(target, d, n, k, inLoop);
    c.position = target;
    c.loopIndex = k;
    float eased = EaseOf(c, Share(c, k, inLoop, d));
    if (c.ease == Ease::Custom && !TargetOk(c)) {  // a custom curve is user code
        KillCore(c, true);
        return;
    }
    Plugin(c)->Apply(c, eased, Increments(&c));
    bool atEnd = !endless && target >= full;
    bool reachedEnd = atEnd && !(old >= full);
    c.complete = atEnd;
    // Inside loop k and short of its end: later steps below its end need none of the above.
    // Only for a running top-level tween past its first update and delay, with an ease that is
    // not user code; whatever changes that since sets it back (Slow).
    if (!atEnd && d > kEps && inLoop < d - kEps && !c.parent && c.playing && c.firstUpdateDone &&
        c.delayDone && c.ease != Ease::Custom) {
        c.fastUntil = (k + 1) * d - kEps;
        c.inverseDuration = static_cast<float>(1.0 / d);
    } else {
        c.fastUntil = -kInfinity;
    }
    if (reachedEnd || (fire && c.listeners)) FinishAdvance(c, old, target, d, n, fire, reachedEnd);
}

void RunPending(TweenCore& c);

// A step of a running top-level tween that stays inside its loop (see `fastUntil`), or passes
// into the next loop and stays well inside that: the work of AdvanceTweener without what such a
// step cannot need. False when the tween needs the full update.
inline bool StepWithinLoops(TweenCore& c, double gameDelta, double realDelta, std::uint32_t frame) {
    if (c.pending != PendingOp::None || c.zeroStepFrame == frame) return false;
    if (c.life && !TargetOk(c)) return false;
    double pos = c.position + (c.timeType == TweenTimeType::RealTime ? realDelta : gameDelta);
    const double d = c.duration;
    int k = c.loopIndex;
    bool wrapped = false;
    if (!(pos < c.fastUntil)) {
        // Into loop k + 1, if there is one, and not within the tolerance of either of its ends.
        if (c.fastUntil == -kInfinity) return false;
        ++k;
        if (c.loops >= 0 && k >= c.loops) return false;
        if (!(pos > k * d + kEps && pos < (k + 1) * d - kEps)) return false;
        c.loopIndex = k;
        c.fastUntil = (k + 1) * d - kEps;
        wrapped = true;
    }
    double share = (pos - k * d) * c.inverseDuration;
    if (c.loopType == LoopType::Yoyo && (k & 1)) share = 1.0 - share;
    c.position = pos;
    {
        AdvancingGuard guard(c);
        Plugin(c)->Apply(c, EaseOf(c, share), c.loopType == LoopType::Incremental ? k : 0);
        if (c.listeners) {
            Fire(c, CallbackSlot::Update);
            if (wrapped && !c.killed) Fire(c, CallbackSlot::StepComplete);
        }
    }
    if (c.pending != PendingOp::None) RunPending(c);
    return true;
}

// ---- Sequences ------------------------------------------------------------------------------

void EnsureLayout(TweenCore& s) {
    if (!s.layoutDirty) return;
    s.layoutDirty = false;
    double end = 0, lastBegin = 0;
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        SequenceStep& st = s.steps[i];
        double lead = 0, length = 0;
        switch (st.kind) {
            case StepKind::Tween:
                lead = st.child->delay;
                length = lead + FullDuration(*st.child);
                break;
            case StepKind::Interval:
                length = st.length;
                break;
            case StepKind::Callback:
                break;
        }
        double at = 0;
        switch (st.placement) {
            case Placement::Append:
                at = end;
                break;
            case Placement::Join:
                at = lastBegin;
                break;
            case Placement::Insert:
                at = st.insertTime;
                break;
            case Placement::Prepend:
                for (std::size_t j = 0; j < i; ++j) {
                    s.steps[j].start += length;
                    s.steps[j].begin += length;
                    s.steps[j].end += length;
                }
                end += length;
                at = 0;
                break;
        }
        st.start = at;
        st.begin = at + lead;
        st.end = at + length;
        end = std::max(end, st.end);
        lastBegin = st.begin;
    }
    double before = s.layoutDuration;
    s.layoutDuration = std::max(0.0, end);
    s.order.resize(s.steps.size());
    std::iota(s.order.begin(), s.order.end(), 0u);
    std::stable_sort(s.order.begin(), s.order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return s.steps[a].begin < s.steps[b].begin; });
    if (before != s.layoutDuration) MarkAncestorsDirty(s, false);
}

// A step's state at a sequence time: before it, or the time on its own timeline (snapped).
double StepState(SequenceStep& st, double t) {
    if (t == kBefore || t < st.begin - kEps) return kBefore;
    double local = t - st.begin;
    double full = FullDuration(*st.child);
    if (local <= kEps) return 0.0;
    if (local >= full - kEps) return full;
    return local;
}

void RunStep(TweenCore& s, SequenceStep& st, double from, double to, bool fire, bool forward) {
    // Wholly before the step or wholly after it: nothing changes for it (read from the step alone).
    if (st.kind == StepKind::Tween) {
        double lo = std::min(from, to), hi = std::max(from, to);
        if (hi < st.begin - kEps || lo >= st.end - kEps) return;
    }
    switch (st.kind) {
        case StepKind::Interval:
            return;
        case StepKind::Callback: {
            double at = st.begin;
            bool hit =
                forward ? (from < at - kEps && at <= to + kEps) : (to <= at + kEps && at < from - kEps);
            // Fired already at the exact end of the loop before.
            if (hit && from == kBefore && s.loopStartFired == s.loopIndex) hit = false;
            if (hit && fire && st.callback) InvokeGuarded(st.callback, "sequence callback");
            return;
        }
        case StepKind::Tween: {
            TweenCore& c = *st.child;
            if (c.killed) return;
            if (!TargetOk(c)) {
                KillCore(c, true);
                return;
            }
            double was = StepState(st, from), now = StepState(st, to);
            if (was == now) return;
            MoveTo(c, now == kBefore ? kBefore : to - st.begin, fire);
            return;
        }
    }
}

void RunPiece(TweenCore& s, double from, double to, bool fire) {
    if (to > from) {
        for (std::size_t i = 0; i < s.order.size(); ++i) {
            // A speed-based step that just started lays the later steps out anew; the ones already
            // run keep their places.
            if (s.layoutDirty) EnsureLayout(s);
            if (i + 2 < s.order.size())
                if (const TweenCore* next = s.steps[s.order[i + 2]].child) {
                    __builtin_prefetch(next);
                    __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
                }
            RunStep(s, s.steps[s.order[i]], from, to, fire, true);
            if (s.killed) return;
        }
    } else {
        for (std::size_t i = s.order.size(); i-- > 0;) {
            RunStep(s, s.steps[s.order[i]], from, to, fire, false);
            if (s.killed) return;
        }
    }
}

// Moves the children from one (eased) sequence time to another. A move that passes the start or
// end of steps is cut there, so that their callbacks come in timeline order.
void RunChildren(TweenCore& s, double from, double to, bool fire) {
    if (from == to) return;
    EnsureLayout(s);
    if (!fire || s.steps.size() < 2) {
        RunPiece(s, from, to, fire);
        return;
    }
    const bool forward = to > from;
    const double lo = std::min(from, to) + kEps, hi = std::max(from, to) - kEps;
    thread_local std::vector<double> cutsBuffer;
    std::vector<double> cuts;
    cuts.swap(cutsBuffer);
    cuts.clear();
    for (const SequenceStep& st : s.steps) {
        if (st.begin > lo && st.begin < hi) cuts.push_back(st.begin);
        if (st.end > lo && st.end < hi && st.end != st.begin) cuts.push_back(st.end);
    }
    if (forward)
        std::sort(cuts.begin(), cuts.end());
    else
        std::sort(cuts.begin(), cuts.end(), std::greater<>());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    double at = from;
    for (double cut : cuts) {
        RunPiece(s, at, cut, fire);
        if (s.killed) break;
        at = cut;
    }
    if (!s.killed) RunPiece(s, at, to, fire);
    cuts.swap(cutsBuffer);
}

double MapTime(const TweenCore& s, double internal, double d) {
    if (d <= kEps || s.ease == Ease::Linear) return internal;
    return d * EaseOf(s, internal / d);
}

void RunSpan(TweenCore& s, int k, double inLoop, double d, bool fire) {
    s.loopIndex = k;
    double internal = (s.loopType == LoopType::Yoyo && (k % 2) == 1) ? d - inLoop : inLoop;
    double m = MapTime(s, internal, d);
    bool entering = s.mapped == kBefore;
    RunChildren(s, s.mapped, m, fire);
    if (s.killed) return;
    s.mapped = m;
    if (entering && s.loopStartFired == k) s.loopStartFired = -1;
}

// Where a loop ends exactly on a frame, the end values show in that frame and the next loop
// begins in the next; its callbacks at time 0 belong to the frame of the boundary, so they fire
// here and not again when the loop begins. (Yoyo loops turn round instead.)
void FireLoopStart(TweenCore& s, int next, double d) {
    if (s.loopType == LoopType::Yoyo || s.finishing) return;
    const double m0 = MapTime(s, 0.0, d);
    bool any = false;
    for (std::uint32_t i : s.order) {
        const SequenceStep& st = s.steps[i];
        if (st.kind == StepKind::Callback && st.begin <= m0 + kEps) any = true;
    }
    if (!any) return;
    s.loopStartFired = next;
    for (std::size_t i = 0; i < s.order.size(); ++i) {
        const SequenceStep& st = s.steps[s.order[i]];
        if (st.begin > m0 + kEps) break;
        if (st.kind == StepKind::Callback && st.callback) InvokeGuarded(st.callback, "sequence callback");
        if (s.killed) return;
    }
}

// From the end of loop k into loop k + 1: restart and incremental loops set the children back
// (incremental ones from where the last loop left them); yoyo loops turn round.
void Wrap(TweenCore& s, int k) {
    if (s.loopType == LoopType::Yoyo) return;
    s.loopIndex = k + 1;
    RunChildren(s, s.mapped, kBefore, false);
    if (!s.killed) s.mapped = kBefore;
}

void AdvanceSequence(TweenCore& s, double rawTarget, bool fire, bool fromBefore) {
    const double old = fromBefore ? kBefore : s.position;
    double from = old;
    double target = 0, d = 0, full = 0;
    int n = 1, kn = 0;
    double inN = 0;
    bool endless = false;
    for (int attempt = 0;; ++attempt) {
        EnsureLayout(s);
        d = s.layoutDuration;
        n = EffectiveLoops(s);
        endless = n < 0;
        full = endless ? kInfinity : d * n;
        target = std::max(0.0, rawTarget);
        if (!endless && target >= full - kEps) target = full;
        Decompose(target, d, n, kn, inN);
        s.layoutChanged = false;

        int stopLoop = -1;
        double stopAt = 0;
        if (from == kBefore || target >= from) {
            int k = 0;
            if (from != kBefore) {
                double inFrom;
                Decompose(from, d, n, k, inFrom);
            }
            for (; k < kn; ++k) {
                RunSpan(s, k, d, d, fire);
                if (s.killed) return;
                if (s.layoutChanged) {
                    stopLoop = k;
                    stopAt = d;
                    break;
                }
                Wrap(s, k);
                if (s.killed) return;
            }
            if (stopLoop < 0) {
                RunSpan(s, kn, inN, d, fire);
                if (s.killed) return;
                if (s.layoutChanged) {
                    stopLoop = kn;
                    stopAt = inN;
                } else if (fire && inN >= d - kEps && (endless || kn < n - 1)) {
                    FireLoopStart(s, kn + 1, d);
                    if (s.killed) return;
                }
            }
        } else {
            s.loopStartFired = -1;
            int ko;
            double inFrom;
            Decompose(from, d, n, ko, inFrom);
            bool spanFire = fire;
            if (ko != kn) {
                // Back across loops: set the children back, then replay the target loop quietly.
                RunChildren(s, s.mapped, kBefore, false);
                if (s.killed) return;
                s.mapped = kBefore;
                spanFire = false;
            }
            RunSpan(s, kn, inN, d, spanFire);
            if (s.killed) return;
        }
        if (stopLoop < 0 || attempt >= 16) break;
        // A step's duration was resolved on the way: go on from where the children stand.
        EnsureLayout(s);
        from = stopLoop * s.layoutDuration + stopAt;
        s.position = from;
    }
    s.position = target;
    s.loopIndex = kn;
    bool atEnd = !endless && target >= full;
    bool reachedEnd = atEnd && !(old >= full);
    s.complete = atEnd;
    FinishAdvance(s, old, target, d, n, fire, reachedEnd);
}

void SetBefore(TweenCore& c) {
    if (c.before) return;
    AdvancingGuard guard(c);
    if (c.isSequence) {
        RunChildren(c, c.mapped, kBefore, false);
        c.mapped = kBefore;
        c.loopStartFired = -1;
    } else {
        c.loopIndex = 0;
        Plugin(c)->Apply(c, EaseOf(c, 0.0), Increments(&c));
    }
    c.before = true;
    c.position = 0;
    c.loopIndex = 0;
    c.complete = false;
    Slow(c);
}

void MoveTo(TweenCore& c, double target, bool fire) {
    if (c.killed) return;
    if (!TargetOk(c)) {
        KillCore(c, true);
        return;
    }
    if (target == kBefore) {
        SetBefore(c);
        return;
    }
    bool fromBefore = c.before;
    if (c.before) {
        if (!c.started) {
            // Runs user code (the getter, the start callback), which may destroy the target.
            Startup(c, fire);
            if (c.killed) return;
            if (!TargetOk(c)) {
                KillCore(c, true);
                return;
            }
        }
        c.before = false;
        c.position = 0;
        c.loopIndex = 0;
        c.mapped = kBefore;
    }
    AdvancingGuard guard(c);
    if (c.isSequence)
        AdvanceSequence(c, target, fire, fromBefore);
    else
        AdvanceTweener(c, target, fire, fromBefore);
}

// ---- Top-level controls ---------------------------------------------------------------------

void EndIfComplete(TweenCore& c) {
    if (c.killed || !c.complete) return;
    if (c.autoKill) {
        KillCore(c, false);
    } else {
        c.playing = false;
        Slow(c);
    }
}

void CompleteTop(TweenCore& c) {
    if (c.killed || c.complete) return;
    if (c.advancing) {
        c.pending = PendingOp::Complete;
        return;
    }
    c.delayDone = true;
    if (EffectiveLoops(c) >= 0) {
        MoveTo(c, kInfinity, true);
    } else {
        // Endless: finish the loop under way.
        double d = LoopDuration(c);
        c.finishing = true;
        MoveTo(c, c.before ? d : (c.loopIndex + 1) * d, true);
        c.finishing = false;
        if (c.killed) return;
        c.complete = true;
        c.hasCompleted = true;
        if (c.hasPlugin) Plugin(c)->OnEnd(c);
        if (c.killed) return;
        Fire(c, CallbackSlot::Complete);
        if (c.killed) return;
        if (!c.autoKill) Resolve(c, true);
    }
    EndIfComplete(c);
}

void KillTop(TweenCore& c, bool complete) {
    if (c.killed) return;
    if (c.parent) {
        // A step of a sequence: it goes quiet, the sequence plays on.
        KillCore(c, false);
        return;
    }
    if (complete && !c.complete) {
        if (c.advancing) {
            c.pending = PendingOp::Complete;
            c.pendingKill = true;
            return;
        }
        CompleteTop(c);
    }
    KillCore(c, false);
}

void GotoTop(TweenCore& c, double time, bool andPlay) {
    if (c.killed) return;
    if (c.advancing) {
        c.pending = PendingOp::Goto;
        c.pendingTime = time;
        c.pendingFlag = andPlay;
        return;
    }
    c.delayDone = true;
    MoveTo(c, std::max(0.0, time), true);
    EndIfComplete(c);
    if (c.killed) return;
    bool was = c.playing;
    c.playing = andPlay && !c.complete;
    if (!c.playing) Slow(c);
    if (c.playing && !was) {
        c.zeroStepFrame = FrameStamp();
        Slow(c);
        if (c.firstUpdateDone) Fire(c, CallbackSlot::Play);
    }
}

void RewindTop(TweenCore& c, bool includeDelay) {
    if (c.killed) return;
    if (c.advancing) {
        c.pending = PendingOp::Rewind;
        c.pendingFlag = includeDelay;
        return;
    }
    MoveTo(c, kBefore, false);
    c.playing = false;
    c.complete = false;
    Slow(c);
    if (includeDelay) {
        c.delayElapsed = 0;
        c.delayDone = false;
    }
}

void PlayTop(TweenCore& c) {
    if (c.killed || c.complete || c.playing) return;
    c.playing = true;
    c.zeroStepFrame = FrameStamp();
    Slow(c);
    if (c.firstUpdateDone) Fire(c, CallbackSlot::Play);
}

void RestartTop(TweenCore& c, bool includeDelay) {
    if (c.killed) return;
    if (c.advancing) {
        c.pending = PendingOp::Restart;
        c.pendingFlag = includeDelay;
        return;
    }
    RewindTop(c, includeDelay);
    PlayTop(c);
}

void RunPending(TweenCore& c) {
    for (int guard = 0; guard < 8 && c.pending != PendingOp::None && !c.killed && !c.advancing; ++guard) {
        PendingOp op = c.pending;
        c.pending = PendingOp::None;
        switch (op) {
            case PendingOp::Goto:
                GotoTop(c, c.pendingTime, c.pendingFlag);
                break;
            case PendingOp::Complete:
                CompleteTop(c);
                if (c.pendingKill) {
                    c.pendingKill = false;
                    KillCore(c, false);
                }
                break;
            case PendingOp::Rewind:
                RewindTop(c, c.pendingFlag);
                break;
            case PendingOp::Restart:
                RestartTop(c, c.pendingFlag);
                break;
            case PendingOp::None:
                break;
        }
    }
}

// A step of a running top-level sequence that stays inside its loop and moves each step it touches
// strictly inside that step (no step starts or ends, no callback step is passed, no step has
// callbacks or a custom ease or is a sequence): the steps are stepped straight on, in the order the
// full update would take them. False, having changed nothing, when the sequence needs the full update.
bool StepSequenceWithin(TweenCore& s, double gameDelta, double realDelta, std::uint32_t frame) {
    if (!s.isSequence || s.parent || s.killed || !s.playing || s.pending != PendingOp::None ||
        s.zeroStepFrame == frame || !s.firstUpdateDone || !s.delayDone || !s.started || s.before ||
        s.complete || s.layoutDirty || s.ease == Ease::Custom || s.mapped == kBefore)
        return false;
    if (s.life && !TargetOk(s)) return false;
    const double d = s.layoutDuration;
    if (d <= kEps) return false;
    const int n = EffectiveLoops(s);
    const double old = s.position;
    const double pos = old + (s.timeType == TweenTimeType::RealTime ? realDelta : gameDelta);
    int kFrom, k;
    double inFrom, in;
    Decompose(old, d, n, kFrom, inFrom);
    Decompose(pos, d, n, k, in);
    if (kFrom != k || !(in < d - kEps) || (n >= 0 && pos >= d * n - kEps)) return false;
    const double from = s.mapped;
    const double to = MapTime(s, (s.loopType == LoopType::Yoyo && (k % 2) == 1) ? d - in : in, d);
    const bool forward = to >= from;
    const double lo = std::min(from, to), hi = std::max(from, to);
    auto untouched = [&](const SequenceStep& st) { return hi < st.begin - kEps || lo >= st.end - kEps; };
    const std::size_t count = s.steps.size();
    for (std::size_t j = 0; j < count; ++j) {
        const SequenceStep& st = s.steps[j];
        if (j + 2 < count)
            if (const TweenCore* next = s.steps[j + 2].child) {
                __builtin_prefetch(next);
                __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
            }
        if (st.kind == StepKind::Interval) continue;
        if (st.kind == StepKind::Callback) {
            const double at = st.begin;
            bool hit = forward ? (from < at - kEps && at <= to + kEps) : (to <= at + kEps && at < from - kEps);
            if (hit) return false;
            continue;
        }
        if (untouched(st)) continue;
        const TweenCore& c = *st.child;
        if (c.killed) continue;
        if (c.isSequence || !c.started || c.before || c.listeners || c.ease == Ease::Custom ||
            c.pending != PendingOp::None)
            return false;
        if (c.life && !TargetOk(c)) return false;
        const double cd = (c.speedBased && !c.speedResolved) ? 0.0 : c.duration;
        const int cn = c.loops == 0 ? 1 : c.loops;
        if ((cn != 1 && cn != -1) || cd <= kEps) return false;  // an endless step counts as one loop
        const double a = from - st.begin, b = to - st.begin;
        if (!(a > kEps && a < cd - kEps && b > kEps && b < cd - kEps)) return false;
    }
    s.position = pos;
    s.loopIndex = k;
    // Increments come only from incremental loops (the sequence's, or a step's own at loop 0: none).
    const bool incremental = s.loopType == LoopType::Incremental;
    {
        AdvancingGuard guard(s);
        if (from != to) {
            for (std::size_t j = 0; j < count; ++j) {
                SequenceStep& st = s.steps[s.order[forward ? j : count - 1 - j]];
                if (st.kind != StepKind::Tween || untouched(st)) continue;
                TweenCore& c = *st.child;
                if (c.killed) continue;
                if (!TargetOk(c)) {
                    KillCore(c, true);
                    continue;
                }
                const double local = to - st.begin;
                c.position = local;
                c.loopIndex = 0;
                AdvancingGuard childGuard(c);
                Plugin(c)->Apply(c, EaseOf(c, local / c.duration), incremental ? Increments(&c) : 0.0);
                if (s.killed) return true;
            }
        }
        s.mapped = to;
        if (s.listeners) FinishAdvance(s, old, pos, d, n, true, false);
    }
    if (!s.killed && s.pending != PendingOp::None) RunPending(s);
    return true;
}

void UpdateOne(TweenCore& c, double gameDelta, double realDelta, long long frame) {
    if (c.killed || c.parent) return;
    if (!TargetOk(c)) {
        KillCore(c, true);
        return;
    }
    if (!c.playing) return;
    double dt = c.zeroStepFrame == static_cast<std::uint32_t>(frame)
                    ? 0.0
                    : (c.timeType == TweenTimeType::RealTime ? realDelta : gameDelta);
    if (!c.firstUpdateDone) {
        c.firstUpdateDone = true;
        Fire(c, CallbackSlot::Play);
        if (c.killed || !c.playing) return;
        if (!TargetOk(c)) {
            KillCore(c, true);
            return;
        }
    }
    if (!c.delayDone) {
        c.delayElapsed += dt;
        if (c.delayElapsed < c.delay - kEps) return;
        dt = std::max(0.0, c.delayElapsed - c.delay);
        c.delayDone = true;
    }
    if (!c.before && !c.isSequence) {
        // Under way: straight on (what MoveTo would check is settled above).
        AdvancingGuard guard(c);
        AdvanceTweener(c, c.position + dt, true, false);
    } else {
        MoveTo(c, c.before ? dt : c.position + dt, true);
    }
    if (c.complete) EndIfComplete(c);
    if (c.pending != PendingOp::None) RunPending(c);
}

// The update list is walked in order and each record is read once: fetch records a few places
// ahead (their first two lines: the hot fields and the plugin).
void PrefetchAhead(const std::vector<TweenCore*>& list, std::size_t i) {
    constexpr std::size_t kAhead = 16;
    if (i + kAhead < list.size()) {
        const char* p = reinterpret_cast<const char*>(list[i + kAhead]);
        __builtin_prefetch(p);
        __builtin_prefetch(p + 64);
    }
}

// A sequence's steps, and then their records, are read next to it: while sequences are being
// updated, fetch the steps of one a few places ahead (its record came with the fetch above) and the
// records of one nearer.
void PrefetchSequencesAhead(const std::vector<TweenCore*>& list, std::size_t i) {
    if (i + 4 < list.size()) {
        const TweenCore* s = list[i + 4];
        if (s->isSequence) {
            const char* from = reinterpret_cast<const char*>(s->steps.data());
            const char* to = from + std::min<std::size_t>(s->steps.size(), 8) * sizeof(SequenceStep);
            for (const char* q = from; q < to; q += 64) __builtin_prefetch(q);
        }
    }
    if (i + 2 < list.size()) {
        const TweenCore* s = list[i + 2];
        if (s->isSequence)
            for (std::size_t k = 0; k < s->steps.size() && k < 8; ++k)
                if (const TweenCore* c = s->steps[k].child) {
                    __builtin_prefetch(c);
                    __builtin_prefetch(reinterpret_cast<const char*>(c) + 64);
                }
    }
}

}  // namespace

void Manager::Update() {
    long long frame = Time::FrameCount();
    double game = Time::TimeSinceStart(), real = Time::UnscaledTime();
    double gameDelta, realDelta;
    // Differences of the running clocks, so that sums of frame steps do not drift.
    if (lastFrame == frame - 1) {
        gameDelta = std::max(0.0, game - lastGame);
        realDelta = std::max(0.0, real - lastReal);
    } else {
        gameDelta = Time::DeltaTime();
        realDelta = Time::UnscaledDeltaTime();
    }
    lastFrame = frame;
    lastGame = game;
    lastReal = real;
    passDeaths = LifeBlock::deaths.load(std::memory_order_relaxed);
    passCheckAll = passDeaths != verifiedDeaths;
    updating = true;
    if (passCheckAll) {
        // Every record whose target died hears of it now, also steps the pass will not visit.
        SweepDeaths();
        passCheckAll = false;
    }
    for (std::size_t i = 0; i < active.size(); ++i) {
        TweenCore* c = active[i];
        PrefetchAhead(active, i);
        if (c->isSequence) PrefetchSequencesAhead(active, i);
        try {
            const auto stamp = static_cast<std::uint32_t>(frame);
            if (!StepWithinLoops(*c, gameDelta, realDelta, stamp) &&
                !StepSequenceWithin(*c, gameDelta, realDelta, stamp))
                UpdateOne(*c, gameDelta, realDelta, frame);
        } catch (...) {
            Log::Exception(std::current_exception(), nullptr, "tween");
            KillCore(*c, true);
        }
        if (!deferred.empty()) Drain();
    }
    updating = false;
    verifiedDeaths = passDeaths;
    if (killedSinceCompact > 0 || nestedSinceCompact) Compact();
}

namespace {

void SweepSteps(TweenCore& s) {
    // By index: an awaiter resumed by a kill may add steps to a sequence not started yet.
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        TweenCore* c = s.steps[i].child;
        if (!c || c->killed) continue;
        if (c->life && !c->life->alive)
            KillCore(*c, true);
        else if (c->isSequence)
            SweepSteps(*c);
    }
}

}  // namespace

void Manager::SweepDeaths() {
    for (std::size_t i = 0; i < active.size(); ++i) {
        TweenCore* c = active[i];
        if (c->killed || c->parent) continue;
        if (c->life && !c->life->alive)
            KillCore(*c, true);
        else if (c->isSequence)
            SweepSteps(*c);
    }
}

void InvokeGuarded(const std::function<void()>& f, const char* where) {
    UserCode user;
    try {
        f();
    } catch (...) {
        Log::Exception(std::current_exception(), nullptr, where);
    }
}

void StepTweens() {
    Manager::Get().Update();
}

namespace timeline {
double LoopDuration(TweenCore& c) {
    return detail::LoopDuration(c);
}
double FullDuration(TweenCore& c) {
    return detail::FullDuration(c);
}
int EffectiveLoops(TweenCore& c) {
    return detail::EffectiveLoops(c);
}
void Decompose(double pos, double d, int n, int& k, double& inLoop) {
    detail::Decompose(pos, d, n, k, inLoop);
}
void Slow(TweenCore& c) {
    detail::Slow(c);
}
void KillCore(TweenCore& c, bool silent) {
    detail::KillCore(c, silent);
}
void MarkAncestorsDirty(TweenCore& c, bool changed) {
    detail::MarkAncestorsDirty(c, changed);
}
void PlayTop(TweenCore& c) {
    detail::PlayTop(c);
}
void RestartTop(TweenCore& c, bool includeDelay) {
    detail::RestartTop(c, includeDelay);
}
void RewindTop(TweenCore& c, bool includeDelay) {
    detail::RewindTop(c, includeDelay);
}
void GotoTop(TweenCore& c, double time, bool andPlay) {
    detail::GotoTop(c, time, andPlay);
}
void CompleteTop(TweenCore& c) {
    detail::CompleteTop(c);
}
void KillTop(TweenCore& c, bool complete) {
    detail::KillTop(c, complete);
}
void RunPending(TweenCore& c) {
    detail::RunPending(c);
}
}  // namespace timeline

}  // namespace Engine::detail

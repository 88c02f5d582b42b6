#include "engine/tween/tween_core.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/log.h"
#include "engine/runtime/frame_loop.h"
#include "engine/runtime/time.h"

namespace Engine::detail {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kEps = kTimeEpsilon;
constexpr std::size_t kBlockSize = 256;

int SlotIndex(CallbackSlot slot) { return static_cast<int>(slot); }

std::uint32_t FrameStamp() { return static_cast<std::uint32_t>(Time::FrameCount()); }

class Manager {
public:
    static Manager& Get() {
        static Manager* m = new Manager();
        return *m;
    }

    TweenCore* Spawn(bool sequence);
    void Despawn(TweenCore* c);
    void Update();
    void Compact();
    void Clear();
    TweenCallbacks* NewCallbacks();

    std::vector<TweenCore*> active;
    std::vector<TweenCore*> freeCores;
    std::vector<std::unique_ptr<TweenCore[]>> blocks;
    std::vector<TweenCallbacks*> freeCallbacks;
    std::vector<std::vector<SequenceStep>> freeSteps;
    std::vector<std::vector<std::uint32_t>> freeOrders;
    std::vector<std::unique_ptr<TweenCallbacks[]>> callbackBlocks;
    Ease defaultEase = Ease::OutQuad;
    bool updating = false;
    int busy = 0;
    std::size_t killedSinceCompact = 0;
    bool nestedSinceCompact = false;
    long long lastFrame = -2;
    double lastGame = 0;
    double lastReal = 0;
    // Every running tween's target was seen alive while the death count stood here.
    std::uint64_t verifiedDeaths = ~0ull;
    std::uint64_t passDeaths = 0;
    bool passCheckAll = true;
    // Top-level tweens not killed.
    std::size_t liveTop = 0;

    // Completions asked for while user code of a tween runs wait here until that code has
    // returned, so that completions started from complete callbacks do not nest.
    struct Deferred {
        enum class Kind : std::uint8_t { Complete, KillCompleting, KillAllCompleting, KillTargetCompleting } kind;
        TweenCore* core = nullptr;
        std::uint32_t generation = 0;
        std::shared_ptr<LifeBlock> life;
    };
    std::vector<Deferred> deferred;
    int callbackDepth = 0;
    bool draining = false;
    bool killAllQueued = false;
    void Defer(Deferred d) { deferred.push_back(std::move(d)); }
    bool InCallback() const { return callbackDepth > 0; }
    void Drain();
    void SweepDeaths();

private:
    Manager() = default;
};

Manager* const g_manager = &Manager::Get();

// A target is looked at only when some object has died since every target was last seen alive.
inline bool TargetOk(const TweenCore& c) {
    if (!c.life) return true;
    const Manager& m = *g_manager;
    if (m.updating && !m.passCheckAll && LifeBlock::deaths.load(std::memory_order_relaxed) == m.passDeaths)
        return true;
    return c.life->alive;
}

// Held by every entry point that may run callbacks, so that records are not recycled under it.
struct Busy {
    Busy() { ++Manager::Get().busy; }
    ~Busy() { --Manager::Get().busy; }
};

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
        case Ease::Linear: return std::clamp(t, 0.0f, 1.0f);
        case Ease::OutQuad: {
            float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
            return 1.0f - u * u;
        }
        case Ease::Custom: return c.customEase ? c.customEase(std::clamp(t, 0.0f, 1.0f)) : t;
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
        case Ease::InOutFlash: return Easing::Evaluate(c.ease, t, c.overshoot, c.period);
        default: return Easing::Evaluate(c.ease, t);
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
        case LoopType::Restart: return 1;
        case LoopType::Yoyo: return n % 2;
        case LoopType::Incremental: return n;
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
    if (c.callbacks && c.callbacks->version == version && !c.callbacks->slots[i]) c.callbacks->slots[i] = std::move(f);
}

// User code: callbacks, sequence callbacks, awaiters resumed.
struct UserCode {
    UserCode() { ++g_manager->callbackDepth; }
    ~UserCode() { --g_manager->callbackDepth; }
};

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
inline void Slow(TweenCore& c) { c.fastUntil = -kInfinity; }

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
    if (!atEnd && d > kEps && inLoop < d - kEps && !c.parent && c.playing && c.firstUpdateDone && c.delayDone &&
        c.ease != Ease::Custom) {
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
            case StepKind::Interval: length = st.length; break;
            case StepKind::Callback: break;
        }
        double at = 0;
        switch (st.placement) {
            case Placement::Append: at = end; break;
            case Placement::Join: at = lastBegin; break;
            case Placement::Insert: at = st.insertTime; break;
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
        case StepKind::Interval: return;
        case StepKind::Callback: {
            double at = st.begin;
            bool hit = forward ? (from < at - kEps && at <= to + kEps) : (to <= at + kEps && at < from - kEps);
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
    if (forward) std::sort(cuts.begin(), cuts.end());
    else std::sort(cuts.begin(), cuts.end(), std::greater<>());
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
    if (c.isSequence) AdvanceSequence(c, target, fire, fromBefore);
    else AdvanceTweener(c, target, fire, fromBefore);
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
            case PendingOp::Goto: GotoTop(c, c.pendingTime, c.pendingFlag); break;
            case PendingOp::Complete:
                CompleteTop(c);
                if (c.pendingKill) {
                    c.pendingKill = false;
                    KillCore(c, false);
                }
                break;
            case PendingOp::Rewind: RewindTop(c, c.pendingFlag); break;
            case PendingOp::Restart: RestartTop(c, c.pendingFlag); break;
            case PendingOp::None: break;
        }
    }
}

void UpdateOne(TweenCore& c, double gameDelta, double realDelta, long long frame) {
    if (c.killed || c.parent) return;
    if (!TargetOk(c)) {
        KillCore(c, true);
        return;
    }
    if (!c.playing) return;
    double dt = c.zeroStepFrame == static_cast<std::uint32_t>(frame) ? 0.0 : (c.timeType == TweenTimeType::RealTime ? realDelta : gameDelta);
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

// ---- Pool -----------------------------------------------------------------------------------

TweenCore* Manager::Spawn(bool sequence) {
    if (!updating && busy == 0 && killedSinceCompact >= 1024) Compact();
    if (freeCores.empty()) {
        auto block = std::make_unique<TweenCore[]>(kBlockSize);
        for (std::size_t i = kBlockSize; i-- > 0;) freeCores.push_back(&block[i]);
        blocks.push_back(std::move(block));
    }
    TweenCore* c = freeCores.back();
    freeCores.pop_back();
    c->inUse = true;
    c->isSequence = sequence;
    c->parent = nullptr;
    c->duration = 0;
    c->delay = 0;
    c->loops = 1;
    c->loopType = LoopType::Restart;
    c->ease = sequence ? Ease::Linear : defaultEase;
    c->overshoot = std::numeric_limits<float>::quiet_NaN();
    c->period = std::numeric_limits<float>::quiet_NaN();
    c->timeType = TweenTimeType::GameTime;
    c->relative = c->from = c->speedBased = c->speedResolved = false;
    c->autoKill = true;
    c->killed = false;
    c->playing = true;
    c->firstUpdateDone = c->delayDone = c->started = false;
    c->before = true;
    c->complete = c->hasCompleted = c->advancing = false;
    c->pending = PendingOp::None;
    c->pendingKill = c->pendingFlag = false;
    c->pendingTime = 0;
    c->delayElapsed = 0;
    c->position = 0;
    c->loopIndex = 0;
    c->zeroStepFrame = FrameStamp();
    c->fastUntil = -kInfinity;
    c->layoutDuration = 0;
    c->layoutDirty = true;
    c->layoutChanged = false;
    c->mapped = kBefore;
    c->loopStartFired = -1;
    c->finishing = false;
    if (sequence && !freeSteps.empty()) {
        c->steps = std::move(freeSteps.back());
        freeSteps.pop_back();
    }
    if (sequence && !freeOrders.empty()) {
        c->order = std::move(freeOrders.back());
        freeOrders.pop_back();
    }
    active.push_back(c);
    ++liveTop;
    return c;
}

void Manager::Despawn(TweenCore* c) {
    if (!c->inUse) return;  // back in the pool already (a step of a sequence despawned before it)
    for (auto& step : c->steps)
        if (step.child) Despawn(step.child);
    // Step lists go back to a pool of their own, so that their room stays with as many records as
    // are sequences at once, not with every record that ever was one.
    if (c->steps.capacity()) {
        c->steps.clear();
        freeSteps.push_back(std::move(c->steps));
        c->steps = {};
    }
    if (c->order.capacity()) {
        c->order.clear();
        freeOrders.push_back(std::move(c->order));
        c->order = {};
    }
    if (c->hasPlugin) Plugin(*c)->~TweenPlugin();
    c->hasPlugin = false;
    if (!c->killed) {
        c->retiredGeneration = c->generation;
        c->retiredCompleted = c->hasCompleted;
        ++c->generation;
        c->killed = true;
    }
    if (c->callbacks) {
        for (auto& f : c->callbacks->slots) f = nullptr;
        freeCallbacks.push_back(c->callbacks);
        c->callbacks = nullptr;
    }
    c->completion.reset();
    c->customEase = nullptr;
    c->target.reset();
    c->life = nullptr;
    c->listeners = 0;
    c->parent = nullptr;
    c->inUse = false;
    freeCores.push_back(c);
}

TweenCallbacks* Manager::NewCallbacks() {
    if (freeCallbacks.empty()) {
        auto block = std::make_unique<TweenCallbacks[]>(kBlockSize);
        for (std::size_t i = kBlockSize; i-- > 0;) freeCallbacks.push_back(&block[i]);
        callbackBlocks.push_back(std::move(block));
    }
    TweenCallbacks* cb = freeCallbacks.back();
    freeCallbacks.pop_back();
    return cb;
}

void Manager::Compact() {
    std::size_t w = 0;
    for (std::size_t i = 0; i < active.size(); ++i) {
        TweenCore* c = active[i];
        if (c->parent || !c->inUse) continue;  // owned by its sequence, or given back with it
        if (c->killed) {
            Despawn(c);
            continue;
        }
        active[w++] = c;
    }
    active.resize(w);
    killedSinceCompact = 0;
    nestedSinceCompact = false;
}

void Manager::Clear() {
    for (TweenCore* c : active)
        if (!c->parent && c->inUse) Despawn(c);
    active.clear();
    killedSinceCompact = 0;
    liveTop = 0;
    deferred.clear();
    callbackDepth = 0;
    draining = false;
    killAllQueued = false;
    defaultEase = Ease::OutQuad;
    updating = false;
    busy = 0;
    lastFrame = -2;
    verifiedDeaths = ~0ull;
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
        try {
            if (!StepWithinLoops(*c, gameDelta, realDelta, static_cast<std::uint32_t>(frame)))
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

TweenCore* LiveCore(TweenCore* core, std::uint32_t generation) {
    return (core && core->inUse && core->generation == generation && !core->killed) ? core : nullptr;
}

void SweepSteps(TweenCore& s) {
    // By index: an awaiter resumed by a kill may add steps to a sequence not started yet.
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        TweenCore* c = s.steps[i].child;
        if (!c || c->killed) continue;
        if (c->life && !c->life->alive) KillCore(*c, true);
        else if (c->isSequence) SweepSteps(*c);
    }
}

void Manager::SweepDeaths() {
    for (std::size_t i = 0; i < active.size(); ++i) {
        TweenCore* c = active[i];
        if (c->killed || c->parent) continue;
        if (c->life && !c->life->alive) KillCore(*c, true);
        else if (c->isSequence) SweepSteps(*c);
    }
}

// Entry point of a control: runs it with records held, and logs a failure of a getter or setter
// (the tween is then dropped).
template <class F>
void Control(TweenCore* c, F f) {
    if (!c) return;
    Busy busy;
    try {
        f(*c);
    } catch (...) {
        Log::Exception(std::current_exception(), nullptr, "tween");
        KillCore(*c, true);
    }
    if (!c->killed && !c->advancing) RunPending(*c);
    // The outermost entry runs what callbacks queued (kill-all and kill-by-target run it at their end).
    if (Manager::Get().busy == 1) Manager::Get().Drain();
}

int KillNested(TweenCore& s, const LifeBlock* life, bool kill) {
    int count = 0;
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        TweenCore* c = s.steps[i].child;
        if (!c || c->killed) continue;
        if (c->life == life) {
            if (kill) KillCore(*c, false);
            ++count;
        } else if (c->isSequence) {
            count += KillNested(*c, life, kill);
        }
    }
    return count;
}

// Kills (or only counts) the tweens whose target is `life`; steps of sequences go quiet.
int KillTarget(const LifeBlock* life, bool complete, bool kill) {
    auto& m = Manager::Get();
    Busy busy;
    int count = 0;
    for (std::size_t i = 0; i < m.active.size(); ++i) {
        TweenCore* c = m.active[i];
        if (c->killed || c->parent) continue;
        if (c->life == life) {
            if (kill) Control(c, [=](TweenCore& x) { KillTop(x, complete); });
            ++count;
        } else if (c->isSequence) {
            count += KillNested(*c, life, kill);
        }
    }
    return count;
}

int KillEvery(bool complete) {
    auto& m = Manager::Get();
    Busy busy;
    int count = 0;
    for (std::size_t i = 0; i < m.active.size(); ++i) {
        TweenCore* c = m.active[i];
        if (c->killed || c->parent) continue;
        Control(c, [=](TweenCore& x) { KillTop(x, complete); });
        ++count;
    }
    return count;
}

void Manager::Drain() {
    if (draining || callbackDepth > 0 || deferred.empty()) return;
    draining = true;
    Busy busy;
    // By index: what runs here may queue more.
    for (std::size_t i = 0; i < deferred.size(); ++i) {
        Deferred d = std::move(deferred[i]);
        TweenCore* c = LiveCore(d.core, d.generation);
        switch (d.kind) {
            case Deferred::Kind::Complete: Control(c, [](TweenCore& x) { CompleteTop(x); }); break;
            case Deferred::Kind::KillCompleting: Control(c, [](TweenCore& x) { KillTop(x, true); }); break;
            case Deferred::Kind::KillAllCompleting:
                killAllQueued = false;
                KillEvery(true);
                break;
            case Deferred::Kind::KillTargetCompleting: KillTarget(d.life.get(), true, true); break;
        }
    }
    deferred.clear();
    draining = false;
}

bool Nestable(TweenCore* s, TweenCore* t) {
    if (!s || !t || s == t || !s->isSequence || s->started) return false;
    if (t->parent || t->started || t->firstUpdateDone) return false;
    for (TweenCore* p = s; p; p = p->parent)
        if (p == t) return false;
    return true;
}

void AddStep(TweenCore* s, SequenceStep step) {
    s->steps.push_back(std::move(step));
    s->layoutDirty = true;
    MarkAncestorsDirty(*s, false);
}

// A time that is not a number (or infinite) would place the step nowhere.
bool InsertTimeOk(TweenCore* s, double time) {
    if (!s || std::isfinite(time)) return true;
    Log::Warning("Step not added: its insert time is not a finite time");
    return false;
}

void Nest(TweenCore* s, const TweenControl& tween, Placement placement, double time) {
    if (placement == Placement::Insert && !InsertTimeOk(s, time)) return;
    TweenCore* t = tween.Core();
    if (!Nestable(s, t)) {
        Log::Warning("Tween not added to the sequence: a tween joins one sequence, before it is first "
                     "updated, and only while the sequence has not started");
        return;
    }
    t->parent = s;
    Manager::Get().nestedSinceCompact = true;
    --Manager::Get().liveTop;
    SequenceStep step;
    step.kind = StepKind::Tween;
    step.placement = placement;
    step.insertTime = time;
    step.child = t;
    AddStep(s, std::move(step));
}

bool Buildable(TweenCore* s) {
    if (s && !s->started) return true;
    if (s) Log::Warning("Step not added: the sequence has already started");
    return false;
}

}  // namespace

// ---- Detail entry points --------------------------------------------------------------------

TweenCore* NewTweenCore(bool sequence) { return Manager::Get().Spawn(sequence); }

Tween Handle(TweenCore* core) { return Tween::FromCore(core); }

void InvokeGuarded(const std::function<void()>& f, const char* where) {
    UserCode user;
    try {
        f();
    } catch (...) {
        Log::Exception(std::current_exception(), nullptr, where);
    }
}

TweenPoolStats PoolStats() {
    auto& m = Manager::Get();
    TweenPoolStats s;
    s.capacity = m.blocks.size() * kBlockSize;
    s.free = m.freeCores.size();
    for (TweenCore* c : m.active)
        if (!c->parent && !c->killed) ++s.running;
    return s;
}

void SetEase(TweenCore* c, Ease ease, float overshoot, float period) {
    Slow(*c);
    c->ease = ease == Ease::Unset ? Manager::Get().defaultEase : ease;
    bool flash = c->ease == Ease::Flash || c->ease == Ease::InFlash || c->ease == Ease::OutFlash ||
                 c->ease == Ease::InOutFlash;
    if (flash && !Easing::FlashCountValid(overshoot)) {
        Log::Warning("Flash ease: the number of flashes must be a finite count; the default is used");
        overshoot = std::numeric_limits<float>::quiet_NaN();
    }
    if (c->ease == Ease::Custom && !c->customEase) c->ease = Ease::Linear;
    c->overshoot = overshoot;
    c->period = period;
}

void SetCustomEase(TweenCore* c, std::function<float(float)> curve) {
    Slow(*c);
    c->customEase = std::move(curve);
    c->ease = c->customEase ? Ease::Custom : Manager::Get().defaultEase;
}

void SetDelay(TweenCore* c, float seconds) {
    if (c->started) return;
    c->delay = std::max(0.0f, seconds);
    MarkAncestorsDirty(*c, false);
}

void SetLoops(TweenCore* c, int loops, LoopType type) {
    c->loops = loops;
    c->loopType = type;
    c->fastUntil = -kInfinity;
    MarkAncestorsDirty(*c, false);
}

void SetRelative(TweenCore* c, bool relative) {
    if (!c->started) c->relative = relative;
}
void SetFrom(TweenCore* c, bool from) {
    if (!c->started) c->from = from;
}
void SetSpeedBased(TweenCore* c, bool speedBased) {
    if (c->started || c->isSequence) return;
    c->speedBased = speedBased;
    MarkAncestorsDirty(*c, false);
}
void SetTarget(TweenCore* c, const Object* target) {
    c->target = target ? target->Life() : nullptr;
    c->life = c->target.get();
    // A target already gone: the tween dies before it would write to it.
    if (c->life && !c->life->alive) KillCore(*c, true);
}
void SetTimeType(TweenCore* c, TweenTimeType type) { c->timeType = type; }
void SetAutoKill(TweenCore* c, bool autoKill) { c->autoKill = autoKill; }

void SetCallback(TweenCore* c, CallbackSlot slot, std::function<void()> callback) {
    if (!c->callbacks) c->callbacks = Manager::Get().NewCallbacks();
    auto& fn = c->callbacks->slots[SlotIndex(slot)];
    fn = std::move(callback);
    ++c->callbacks->version;
    if (fn) c->listeners |= 1u << SlotIndex(slot);
    else c->listeners &= ~(1u << SlotIndex(slot));
}

void StepTweens() {
    Manager::Get().Update();
}

void ClearTweens() {
    Manager::Get().Clear();
}

}  // namespace Engine::detail

namespace Engine {

using detail::TweenCore;

// ---- Handles --------------------------------------------------------------------------------

TweenCore* TweenControl::Core() const { return detail::LiveCore(_core, _generation); }

Tween Tween::FromCore(TweenCore* core) {
    Tween t;
    if (core) {
        t._core = core;
        t._generation = core->generation;
    }
    return t;
}

Sequence Sequence::FromCore(TweenCore* core) {
    Sequence s;
    if (core) {
        s._core = core;
        s._generation = core->generation;
    }
    return s;
}

bool TweenControl::IsActive() const { return Core() != nullptr; }

bool TweenControl::IsPlaying() const {
    TweenCore* c = Core();
    if (!c || c->complete) return false;
    TweenCore* root = c;
    while (root->parent) root = root->parent;
    return root->playing && !root->complete;
}

float TweenControl::Duration(bool includeLoops) const {
    TweenCore* c = Core();
    if (!c) return 0.0f;
    return static_cast<float>(includeLoops ? detail::FullDuration(*c) : detail::LoopDuration(*c));
}

float TweenControl::Elapsed(bool includeLoops) const {
    TweenCore* c = Core();
    if (!c || c->before) return 0.0f;
    if (includeLoops) return static_cast<float>(c->position);
    int k;
    double inLoop;
    detail::Decompose(c->position, detail::LoopDuration(*c), detail::EffectiveLoops(*c), k, inLoop);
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
    if (c && !c->parent) detail::Control(c, [](TweenCore& x) { detail::PlayTop(x); });
}

void TweenControl::Pause() {
    TweenCore* c = Core();
    if (c && !c->parent) {
        c->playing = false;
        detail::Slow(*c);
    }
}

void TweenControl::Restart(bool includeDelay) {
    TweenCore* c = Core();
    if (c && !c->parent) detail::Control(c, [=](TweenCore& x) { detail::RestartTop(x, includeDelay); });
}

void TweenControl::Rewind(bool includeDelay) {
    TweenCore* c = Core();
    if (c && !c->parent) detail::Control(c, [=](TweenCore& x) { detail::RewindTop(x, includeDelay); });
}

void TweenControl::Goto(float time, bool andPlay) {
    TweenCore* c = Core();
    if (c && !c->parent) detail::Control(c, [=](TweenCore& x) { detail::GotoTop(x, time, andPlay); });
}

void TweenControl::Complete() {
    TweenCore* c = Core();
    if (!c || c->parent) return;
    auto& m = detail::Manager::Get();
    // From user code of another tween: after that code returns (a tween's own is pending below).
    if (m.InCallback() && !c->advancing && !c->complete) {
        m.Defer({detail::Manager::Deferred::Kind::Complete, c, c->generation, nullptr});
        return;
    }
    detail::Control(c, [](TweenCore& x) { detail::CompleteTop(x); });
}

void TweenControl::Kill(bool complete) {
    TweenCore* c = Core();
    if (!c) return;
    auto& m = detail::Manager::Get();
    if (complete && !c->parent && m.InCallback() && !c->advancing && !c->complete) {
        m.Defer({detail::Manager::Deferred::Kind::KillCompleting, c, c->generation, nullptr});
        return;
    }
    detail::Control(c, [=](TweenCore& x) { detail::KillTop(x, complete); });
}

Task<bool> TweenControl::Completion() const {
    if (TweenCore* c = Core()) {
        if (c->complete) return Task<bool>::FromResult(true);
        if (!c->completion) c->completion.emplace();
        return c->completion->GetTask();
    }
    if (_core && _core->retiredGeneration == _generation) return Task<bool>::FromResult(_core->retiredCompleted);
    return Task<bool>::FromResult(false);
}

detail::TaskAwaiter<bool> TweenControl::operator co_await() const { return Completion().operator co_await(); }

// ---- Sequences ------------------------------------------------------------------------------

Sequence& Sequence::Append(const TweenControl& tween) {
    detail::Nest(Core(), tween, detail::Placement::Append, 0);
    return *this;
}
Sequence& Sequence::Join(const TweenControl& tween) {
    detail::Nest(Core(), tween, detail::Placement::Join, 0);
    return *this;
}
Sequence& Sequence::Insert(float time, const TweenControl& tween) {
    detail::Nest(Core(), tween, detail::Placement::Insert, time);
    return *this;
}
Sequence& Sequence::Prepend(const TweenControl& tween) {
    detail::Nest(Core(), tween, detail::Placement::Prepend, 0);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenCore* s = Core(); detail::Buildable(s)) {
        detail::SequenceStep step;
        step.kind = detail::StepKind::Interval;
        step.length = std::max(0.0f, seconds);
        detail::AddStep(s, std::move(step));
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (TweenCore* s = Core(); detail::Buildable(s)) {
        detail::SequenceStep step;
        step.kind = detail::StepKind::Interval;
        step.placement = detail::Placement::Prepend;
        step.length = std::max(0.0f, seconds);
        detail::AddStep(s, std::move(step));
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (TweenCore* s = Core(); detail::Buildable(s)) {
        detail::SequenceStep step;
        step.kind = detail::StepKind::Callback;
        step.callback = std::move(callback);
        detail::AddStep(s, std::move(step));
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    if (TweenCore* s = Core(); detail::Buildable(s) && detail::InsertTimeOk(s, time)) {
        detail::SequenceStep step;
        step.kind = detail::StepKind::Callback;
        step.placement = detail::Placement::Insert;
        step.insertTime = time;
        step.callback = std::move(callback);
        detail::AddStep(s, std::move(step));
    }
    return *this;
}

// ---- Global controls ------------------------------------------------------------------------

namespace Tweens {

Ease DefaultEase() { return detail::Manager::Get().defaultEase; }

void SetDefaultEase(Ease ease) {
    detail::Manager::Get().defaultEase = (ease == Ease::Unset || ease == Ease::Custom) ? Ease::OutQuad : ease;
}

Sequence NewSequence() { return Sequence::FromCore(detail::NewTweenCore(true)); }

int Kill(const Object* target, bool complete) {
    if (!target) return 0;
    auto& m = detail::Manager::Get();
    if (complete && m.InCallback()) {
        // Completing from user code of a tween is queued; the count is of what it will kill.
        m.Defer({detail::Manager::Deferred::Kind::KillTargetCompleting, nullptr, 0, target->Life()});
        return detail::KillTarget(target->Life().get(), complete, false);
    }
    int count = detail::KillTarget(target->Life().get(), complete, true);
    m.Drain();
    return count;
}

int KillAll(bool complete) {
    auto& m = detail::Manager::Get();
    if (complete && m.InCallback()) {
        // Once queued it covers every later request too: each would find nothing left.
        if (!m.killAllQueued) {
            m.killAllQueued = true;
            m.Defer({detail::Manager::Deferred::Kind::KillAllCompleting, nullptr, 0, nullptr});
        }
        return static_cast<int>(m.liveTop);
    }
    int count = detail::KillEvery(complete);
    m.Drain();
    return count;
}

}  // namespace Tweens

}  // namespace Engine

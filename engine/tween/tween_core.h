#pragma once
// The pooled tween record behind the handles, and the plugin interface the tween kinds implement.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/runtime/task.h"
#include "engine/tween/tween.h"

namespace Engine::detail {

// "Before its start" on a timeline.
inline constexpr double kBefore = -std::numeric_limits<double>::infinity();
// Times this close count as equal, so that steps land on the frame their sum of durations names.
inline constexpr double kTimeEpsilon = 1e-6;

struct TweenCore;

// What a tween kind does to its target. Lives in the tween's own storage.
class TweenPlugin {
public:
    virtual ~TweenPlugin() = default;
    // Reads the start value (resolving relative and from-values). Called once, when the tween starts.
    virtual void Startup(TweenCore& core) = 0;
    // `eased`: the eased share of the current loop. `increments`: whole changes already added by
    // incremental loops (of the tween and of the sequences around it).
    virtual void Apply(TweenCore& core, float eased, double increments) = 0;
    // Units one loop travels, for speed-based tweens.
    virtual float Distance() const { return 0.0f; }
    // The tween reached its end (before its complete callback).
    virtual void OnEnd(TweenCore& core) {}
};

struct TweenCallbacks {
    std::function<void()> slots[6];
    std::uint32_t version = 0;
};

enum class StepKind : std::uint8_t { Tween, Interval, Callback };
enum class Placement : std::uint8_t { Append, Join, Insert, Prepend };

struct SequenceStep {
    StepKind kind = StepKind::Tween;
    Placement placement = Placement::Append;
    double insertTime = 0;  // Insert
    double length = 0;      // Interval
    TweenCore* child = nullptr;
    std::function<void()> callback;
    // Laid out: the step's slot starts at `start`; its own timeline (after a child's delay) at `begin`.
    double start = 0;
    double begin = 0;
    double end = 0;
};

enum class PendingOp : std::uint8_t { None, Goto, Complete, Rewind, Restart };

inline constexpr std::size_t kPluginStorage = 160;

struct TweenCore {
    std::uint32_t generation = 1;
    std::uint32_t retiredGeneration = 0;  // the life that ended last, for late awaiters
    bool retiredCompleted = false;
    bool inUse = false;
    bool isSequence = false;
    TweenCore* parent = nullptr;

    // Settings.
    double duration = 0;  // one loop; the speed of a speed-based tween until it starts
    double delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float overshoot = std::numeric_limits<float>::quiet_NaN();
    float period = std::numeric_limits<float>::quiet_NaN();
    std::function<float(float)> customEase;
    TweenTimeType timeType = TweenTimeType::GameTime;
    bool relative = false;
    bool from = false;
    bool speedBased = false;
    bool speedResolved = false;
    bool autoKill = true;
    std::shared_ptr<LifeBlock> target;

    // State.
    bool killed = false;
    bool playing = true;
    bool firstUpdateDone = false;
    bool delayDone = false;
    bool started = false;
    bool before = true;  // has not reached its start (or was sent back before it)
    bool complete = false;
    bool hasCompleted = false;  // reached its end at least once
    bool advancing = false;
    PendingOp pending = PendingOp::None;
    bool pendingFlag = false;
    bool pendingKill = false;
    double pendingTime = 0;
    double delayElapsed = 0;
    double position = 0;  // on its own timeline, loops included
    int loopIndex = 0;    // the loop being played
    long long zeroStepFrame = -1;  // the frame in which it was made, restarted or played

    // Sequences.
    std::vector<SequenceStep> steps;
    std::vector<std::uint32_t> order;  // steps by begin time
    double layoutDuration = 0;
    bool layoutDirty = true;
    bool layoutChanged = false;
    double mapped = kBefore;  // where the children stand on the (eased) timeline

    std::optional<TaskCompletionSource<bool>> completion;
    TweenCallbacks* callbacks = nullptr;

    TweenPlugin* plugin = nullptr;
    void* heapPlugin = nullptr;
    alignas(std::max_align_t) unsigned char storage[kPluginStorage];

    bool TargetAlive() const { return !target || target->alive; }
};

// Pool access for the tween kinds.
TweenCore* NewTweenCore(bool sequence);
Tween Handle(TweenCore* core);

template <class P, class... A>
P& EmplacePlugin(TweenCore& core, A&&... args) {
    if constexpr (sizeof(P) <= kPluginStorage && alignof(P) <= alignof(std::max_align_t)) {
        P* p = new (core.storage) P(std::forward<A>(args)...);
        core.plugin = p;
        return *p;
    } else {
        P* p = new P(std::forward<A>(args)...);
        core.plugin = p;
        core.heapPlugin = p;
        return *p;
    }
}

// Makes a tween of a plugin: duration, default ease, running.
template <class P, class... A>
Tween MakeTween(float duration, A&&... args) {
    TweenCore* core = NewTweenCore(false);
    core->duration = duration > 0 ? duration : 0;
    EmplacePlugin<P>(*core, std::forward<A>(args)...);
    return Handle(core);
}

// Calls a user callback; a failure is logged and goes no further.
void InvokeGuarded(const std::function<void()>& f, const char* where);

// Diagnostics for tests and benchmarks.
struct TweenPoolStats {
    std::size_t capacity = 0;  // records made
    std::size_t free = 0;
    std::size_t running = 0;  // top-level tweens in the update list
};
TweenPoolStats PoolStats();

}  // namespace Engine::detail

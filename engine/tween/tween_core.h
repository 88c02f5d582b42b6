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

// What every update reads fills the first cache line (flags packed in bits to leave room); the
// plugin sits in the next ones.
struct alignas(64) TweenCore {
    bool killed : 1 = false;
    bool playing : 1 = true;
    bool firstUpdateDone : 1 = false;
    bool delayDone : 1 = false;
    bool started : 1 = false;
    bool before : 1 = true;  // has not reached its start (or was sent back before it)
    bool complete : 1 = false;
    bool advancing : 1 = false;
    bool isSequence : 1 = false;
    bool speedBased : 1 = false;
    bool speedResolved : 1 = false;
    std::uint8_t listeners = 0;  // one bit per callback slot that is set
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    TweenTimeType timeType = TweenTimeType::GameTime;
    PendingOp pending = PendingOp::None;
    std::uint32_t zeroStepFrame = ~0u;  // the frame in which it was made, restarted or played
    float inverseDuration = 0;  // 1 / duration, for the steps below `fastUntil`
    int loopIndex = 0;   // the loop being played
    float duration = 0;  // one loop; the speed of a speed-based tween until it starts
    int loops = 1;
    TweenCore* parent = nullptr;
    LifeBlock* life = nullptr;  // the target's, held by `target`
    double position = 0;        // on its own timeline, loops included
    // Below this position the tween is inside the loop it was last advanced in, with nothing to end
    // or fire but its update callback: the frame steps it straight on. -inf when that is not known.
    double fastUntil = -std::numeric_limits<double>::infinity();
    alignas(64) unsigned char storage[kPluginStorage];  // the plugin (of a tween, not of a sequence)

    // Read now and then.
    std::uint32_t generation = 1;
    std::uint32_t retiredGeneration = 0;  // the life that ended last, for late awaiters
    bool retiredCompleted = false;
    bool inUse = false;
    bool relative = false;
    bool from = false;
    bool autoKill = true;
    bool hasCompleted = false;  // reached its end at least once
    bool pendingFlag = false;
    bool pendingKill = false;
    float overshoot = std::numeric_limits<float>::quiet_NaN();
    float period = std::numeric_limits<float>::quiet_NaN();
    double delay = 0;
    double delayElapsed = 0;
    double pendingTime = 0;
    std::shared_ptr<LifeBlock> target;
    TweenCallbacks* callbacks = nullptr;
    std::function<float(float)> customEase;
    bool hasPlugin = false;

    // Sequences.
    std::vector<SequenceStep> steps;
    std::vector<std::uint32_t> order;  // steps by begin time
    double layoutDuration = 0;
    bool layoutDirty = true;
    bool layoutChanged = false;
    double mapped = kBefore;  // where the children stand on the (eased) timeline
    // The loop whose time-0 callbacks already fired, at the exact end of the loop before.
    int loopStartFired = -1;
    bool finishing = false;  // Complete() on an endless tween: no loop follows this one

    std::optional<TaskCompletionSource<bool>> completion;

    bool TargetAlive() const { return !life || life->alive; }
};

// Pool access for the tween kinds.
TweenCore* NewTweenCore(bool sequence);
Tween Handle(TweenCore* core);

inline TweenPlugin* Plugin(TweenCore& core) { return std::launder(reinterpret_cast<TweenPlugin*>(core.storage)); }

// Stands in the storage for a plugin too big for it.
class ForwardingPlugin final : public TweenPlugin {
public:
    explicit ForwardingPlugin(std::unique_ptr<TweenPlugin> plugin) : _plugin(std::move(plugin)) {}
    void Startup(TweenCore& core) override { _plugin->Startup(core); }
    void Apply(TweenCore& core, float eased, double increments) override { _plugin->Apply(core, eased, increments); }
    float Distance() const override { return _plugin->Distance(); }
    void OnEnd(TweenCore& core) override { _plugin->OnEnd(core); }

private:
    std::unique_ptr<TweenPlugin> _plugin;
};

template <class P, class... A>
void EmplacePlugin(TweenCore& core, A&&... args) {
    if constexpr (sizeof(P) <= kPluginStorage && alignof(P) <= 64) {
        new (core.storage) P(std::forward<A>(args)...);
    } else {
        new (core.storage) ForwardingPlugin(std::make_unique<P>(std::forward<A>(args)...));
    }
    core.hasPlugin = true;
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

// Phase 8's tween step (engine/systems.cpp), and the engine reset's clearing of every tween before
// the objects are torn down. The tweens live in the engine context; their records stay for the
// process (handles may outlive a context) and are reused.
void StepTweens();
void ClearTweens();

}  // namespace Engine::detail

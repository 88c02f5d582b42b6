#pragma once
// Shared by the tween files only: the manager of the record pool, the guards its entry points hold,
// and what the other files reach of the per-frame update.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/runtime/time.h"
#include "engine/tween/tween_core.h"

namespace Engine::detail {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kEps = kTimeEpsilon;
inline constexpr std::size_t kBlockSize = 256;

inline int SlotIndex(CallbackSlot slot) {
    return static_cast<int>(slot);
}

inline std::uint32_t FrameStamp() {
    return static_cast<std::uint32_t>(Time::FrameCount());
}

// The records behind the handles. A handle may outlive the engine context it was made in (the game
// keeps some in static state), so the records stay for the process and read as dead once given back;
// each context's manager takes them from here and gives every one back when it goes.
struct RecordPool {
    std::vector<TweenCore*> freeCores;
    std::vector<std::unique_ptr<TweenCore[]>> blocks;
    std::vector<TweenCallbacks*> freeCallbacks;
    std::vector<std::unique_ptr<TweenCallbacks[]>> callbackBlocks;
    std::vector<std::vector<SequenceStep>> freeSteps;
    std::vector<std::vector<std::uint32_t>> freeOrders;

    static RecordPool& Get() {
        static auto* pool = new RecordPool();
        return *pool;
    }
};

class Manager;
// The current context's manager, for the update's hottest checks (set while one exists).
inline Manager* g_manager = nullptr;

// The tweens of the engine context: what runs, and the update's own state.
class Manager {
public:
    static Manager& Get() { return Context::Get<Manager>(); }
    Manager() { g_manager = this; }
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    TweenCore* Spawn(bool sequence);
    void Despawn(TweenCore* c);
    void Update();
    void Compact();
    void Clear();
    TweenCallbacks* NewCallbacks();

    std::vector<TweenCore*> active;
    RecordPool& pool = RecordPool::Get();
    std::vector<TweenCore*>& freeCores = pool.freeCores;
    std::vector<std::unique_ptr<TweenCore[]>>& blocks = pool.blocks;
    std::vector<TweenCallbacks*>& freeCallbacks = pool.freeCallbacks;
    std::vector<std::vector<SequenceStep>>& freeSteps = pool.freeSteps;
    std::vector<std::vector<std::uint32_t>>& freeOrders = pool.freeOrders;
    std::vector<std::unique_ptr<TweenCallbacks[]>>& callbackBlocks = pool.callbackBlocks;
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
        enum class Kind : std::uint8_t {
            Complete,
            KillCompleting,
            KillAllCompleting,
            KillTargetCompleting
        } kind;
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
};

// Held by every entry point that may run callbacks, so that records are not recycled under it.
struct Busy {
    Busy() { ++Manager::Get().busy; }
    ~Busy() { --Manager::Get().busy; }
};

// User code: callbacks, sequence callbacks, awaiters resumed.
struct UserCode {
    Manager& m = Manager::Get();
    UserCode() { ++m.callbackDepth; }
    ~UserCode() { --m.callbackDepth; }
};

TweenCore* LiveCore(TweenCore* core, std::uint32_t generation);

// The update keeps its helpers internal to its file, so that they inline there as before; the
// other files call them through these.
namespace timeline {
double LoopDuration(TweenCore& c);
double FullDuration(TweenCore& c);
int EffectiveLoops(TweenCore& c);
void Decompose(double pos, double d, int n, int& k, double& inLoop);
void Slow(TweenCore& c);
void KillCore(TweenCore& c, bool silent);
void MarkAncestorsDirty(TweenCore& c, bool changed);
void PlayTop(TweenCore& c);
void RestartTop(TweenCore& c, bool includeDelay);
void RewindTop(TweenCore& c, bool includeDelay);
void GotoTop(TweenCore& c, double time, bool andPlay);
void CompleteTop(TweenCore& c);
void KillTop(TweenCore& c, bool complete);
void RunPending(TweenCore& c);
}  // namespace timeline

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
        timeline::KillCore(*c, true);
    }
    if (!c->killed && !c->advancing) timeline::RunPending(*c);
    // The outermost entry runs what callbacks queued (kill-all and kill-by-target run it at their end).
    if (Manager::Get().busy == 1) Manager::Get().Drain();
}

}  // namespace Engine::detail

// The record pool: records, callback blocks and step lists handed out and taken back.
#include <limits>

#include "engine/tween/tween_manager.h"

namespace Engine::detail {

TweenCore* Manager::Spawn(bool sequence) {
    // Compacting moves entries within `active`, so it must not happen while an update is running.
    // The threshold spares most calls the walk over the list.
    if (!updating && busy == 0 && killedSinceCompact >= 1024) Compact();
    if (freeCores.empty()) {
        auto block = std::make_unique<TweenCore[]>(kBlockSize);
        // Pushed from last to first, so that the pool hands out the block's records in memory
        // order.
        for (std::size_t i = kBlockSize; i-- > 0;) freeCores.push_back(&block[i]);
        blocks.push_back(std::move(block));
    }
    TweenCore* c = freeCores.back();
    freeCores.pop_back();
    // The record may have had an earlier life, so its state is set anew here. Despawn has already
    // dropped the plugin, callbacks, custom ease and target. The generation is left alone, because
    // old handles are recognised by it.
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
    // A returned list is empty but keeps its capacity, so a new sequence can often add steps
    // without allocating.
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
    // The children go first, while the step list still names them.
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
    // The plugin was built in the record's raw storage, so its destructor has to be called by
    // hand. Clearing the flag keeps it from running twice.
    if (c->hasPlugin) Plugin(*c)->~TweenPlugin();
    c->hasPlugin = false;
    // A record given back while still alive, as Clear does, notes its outcome and raises its
    // generation here, so that its handles go dead.
    if (!c->killed) {
        c->retiredGeneration = c->generation;
        c->retiredCompleted = c->hasCompleted;
        ++c->generation;
        c->killed = true;
    }
    if (c->callbacks) {
        // Emptying the slots frees what the callbacks captured. They are not called, so a kill
        // callback does not run from here.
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
    // The slots are empty, but `version` goes on counting from the block's earlier use.
    TweenCallbacks* cb = freeCallbacks.back();
    freeCallbacks.pop_back();
    return cb;
}

void Manager::Compact() {
    std::size_t w = 0;
    for (std::size_t i = 0; i < active.size(); ++i) {
        TweenCore* c = active[i];
        // Dropping a child from this list does not lose it: its sequence's steps still point to
        // it.
        if (c->parent || !c->inUse) continue;  // owned by its sequence, or given back with it
        if (c->killed) {
            Despawn(c);
            continue;
        }
        // Survivors slide down in place and keep their order: with A, a killed B and C, C moves to
        // index 1 and the list shrinks to two.
        active[w++] = c;
    }
    active.resize(w);
    killedSinceCompact = 0;
    nestedSinceCompact = false;
}

Manager::~Manager() {
    // Every record goes back to the pool, dead, so that handles kept past the context read as dead.
    Clear();
    // Another manager may have become the current one, and its pointer must stay.
    if (g_manager == this) g_manager = nullptr;
}

void Manager::Clear() {
    // Despawning a sequence takes its children with it and clears their parent, so `inUse` is what
    // keeps them from being handled again.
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

TweenCore* LiveCore(TweenCore* core, std::uint32_t generation) {
    // A killed record can stay in use until Compact collects it, so `killed` is tested too. A
    // handle of generation 3 on a record now at 4 is dead even if the record is running again.
    return (core && core->inUse && core->generation == generation && !core->killed) ? core : nullptr;
}

TweenCore* NewTweenCore(bool sequence) {
    return Manager::Get().Spawn(sequence);
}

Tween Handle(TweenCore* core) {
    return Tween::FromCore(core);
}

TweenPoolStats PoolStats() {
    auto& m = Manager::Get();
    TweenPoolStats s;
    s.capacity = m.blocks.size() * kBlockSize;
    s.free = m.freeCores.size();
    // The list also holds steps of sequences and killed tweens not yet collected, so its size
    // would count too many.
    for (TweenCore* c : m.active)
        if (!c->parent && !c->killed) ++s.running;
    return s;
}

void ClearTweens() {
    Manager::Get().Clear();
}

}  // namespace Engine::detail

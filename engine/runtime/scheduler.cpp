/*
 * Keeps suspended coroutines in three lists held by the Context and resumes them when their wait
 * is over. WaitNode::Suspend puts a node on a list, Scheduler::Run polls that list in order of
 * suspension, and Ready holds the condition of each kind of wait. The lists hold raw pointers, so
 * a node takes itself off when it is destroyed.
 */
#include <array>
#include <vector>

#include "engine/core/context.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/time.h"

namespace Engine {

namespace detail {

namespace {
struct WaitQueues {
    std::array<std::vector<WaitNode*>, 3> lists;
};
std::array<std::vector<WaitNode*>, 3>& Queues() {
    return Context::Get<WaitQueues>().lists;
}
}  // namespace

WaitNode::~WaitNode() {
    Unregister();
}

bool WaitNode::Suspend(PromiseBase& p, WaitQueue q) {
    // When OnSuspend refuses, the node joins no list, so Run does not see it.
    if (!p.OnSuspend()) return true;
    promise = &p;
    queue = q;
    Scheduler::Register(this);
    return true;
}

void WaitNode::Unregister() {
    if (registered) Scheduler::Unregister(this);
}

void Scheduler::Register(WaitNode* node) {
    auto& list = Queues()[static_cast<size_t>(node->queue)];
    node->registeredFrame = Time::FrameCount();
    node->registeredStep = Time::FixedStepCount();
    node->slot = list.size();
    node->registered = true;
    list.push_back(node);
}

void Scheduler::Unregister(WaitNode* node) {
    auto& list = Queues()[static_cast<size_t>(node->queue)];
    // The slot is emptied, not erased: Run may be walking this list, and the slots of the other
    // nodes must stay valid.
    if (node->slot < list.size() && list[node->slot] == node) list[node->slot] = nullptr;
    node->registered = false;
}

void Scheduler::Run(WaitQueue queue) {
    auto& list = Queues()[static_cast<size_t>(queue)];
    const long long frame = Time::FrameCount();
    // Nodes added by resumed coroutines lie past this count and wait for a later Run. The list may
    // reallocate meanwhile, hence access by index.
    const size_t count = list.size();
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        // The waiting frames are scattered over the heap: fetch a few ahead to hide the misses.
        if (i + kAhead < list.size()) {
            if (WaitNode* ahead = list[i + kAhead]) {
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead->promise);
            }
        }
        WaitNode* node = list[i];
        if (!node) continue;
        // Suspensions of this frame are first looked at in the next frame.
        if (queue == WaitQueue::Frame && node->registeredFrame >= frame) continue;
        // A wait begun while the step count was 5 is passed over until the count reaches 6.
        if (queue == WaitQueue::FixedStep && node->registeredStep >= Time::FixedStepCount()) continue;
        bool cancel = node->token.IsCancellationRequested();
        if (!cancel && !node->Ready()) continue;
        node->canceledByToken = cancel;
        // Detached before resuming, because ResumeNow may destroy the node together with its
        // coroutine.
        list[i] = nullptr;
        node->registered = false;
        node->promise->ResumeNow();
    }
    // Keep the order of suspension; compact away what has gone.
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        WaitNode* node = list[i];
        if (!node) continue;
        node->slot = out;
        list[out++] = node;
    }
    list.resize(out);
}

std::size_t Scheduler::Waiting(WaitQueue queue) {
    size_t n = 0;
    // Emptied slots stay until Run compacts the list, so they are left out of the count.
    for (auto* node : Queues()[static_cast<size_t>(queue)])
        if (node) ++n;
    return n;
}

// Cancelling can wake awaiting coroutines that suspend anew, so the sweep repeats until nothing
// waits, for at most 16 rounds.
void Scheduler::Reset() {
    // Coroutines still waiting are destroyed where they are suspended, so that nothing leaks.
    for (int round = 0; round < 16; ++round) {
        std::vector<PromiseBase*> waiting;
        for (auto& list : Queues()) {
            for (auto* node : list)
                if (node) {
                    node->registered = false;
                    waiting.push_back(node->promise);
                }
            list.clear();
        }
        if (waiting.empty()) break;
        for (PromiseBase* p : waiting) p->Cancel();
    }
}

}  // namespace detail

bool Frames::Ready() {
    // Registered in frame 10 with a count of 3, the wait is ready from frame 13.
    return Time::FrameCount() >= registeredFrame + _count;
}

Delay::Delay(double seconds, DelayType type, CancellationToken t) : _seconds(seconds), _type(type) {
    token = std::move(t);
}

double Delay::Now() const {
    return _type == DelayType::GameTime ? Time::TimeSinceStart() : Time::UnscaledTime();
}

// A small tolerance so that sixty steps of 1/60 s make one second.
bool Delay::Ready() {
    return Now() + 1e-7 >= _deadline;
}

bool NextFixedStep::Ready() {
    return true;
}

}  // namespace Engine

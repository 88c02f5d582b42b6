/*
 * Moves work between threads: ThreadPool runs jobs on a few workers, and MainThreadQueue collects
 * actions that run when the main thread drains it. Each has its own mutex, and jobs and actions
 * run with that mutex released, so they may submit or post more work. Exceptions are logged where
 * the work runs and do not end the worker or the drain.
 */
#include "engine/runtime/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/awaitables.h"

namespace Engine {

namespace {
struct QueueState {
    std::mutex mutex;
    std::vector<std::function<void()>> actions;
    // Until SetMainThread is called, the thread that first touches the queue counts as the main
    // one.
    std::thread::id mainThread = std::this_thread::get_id();
};
QueueState& Q() {
    // Never deleted, so the queue stays usable while static objects are being destroyed at exit.
    static QueueState* q = new QueueState();
    return *q;
}

struct PoolState {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> workers;
    int running = 0;
    bool held = false;
    bool stopping = false;

    void EnsureWorkers() {
        if (!workers.empty()) return;
        // hardware_concurrency may return 0 when unknown, which gives 2 workers; 16 gives 4.
        unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
        for (unsigned i = 0; i < n; ++i) workers.emplace_back([this] { Work(); });
    }
    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || (!held && !jobs.empty()); });
            // A stopping worker first works off the jobs still queued, unless they are held.
            if (stopping && (held || jobs.empty())) return;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            // Raised under the same lock as the pop, so WaitIdle cannot mistake a job just taken
            // for an idle pool.
            ++running;
            lock.unlock();
            try {
                job();
            } catch (...) {
                Log::Exception(std::current_exception(), nullptr, "thread pool job");
            }
            lock.lock();
            --running;
            idle.notify_all();
        }
    }
};
PoolState& P() {
    static PoolState* p = new PoolState();
    return *p;
}
}  // namespace

void MainThreadQueue::Post(std::function<void()> action) {
    std::lock_guard lock(Q().mutex);
    Q().actions.push_back(std::move(action));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(Q().mutex);
        // Swapping empties the queue in one step, so actions posted from now on are left for the
        // next Drain.
        run.swap(Q().actions);
    }
    for (auto& action : run) {
        if (!action) continue;
        try {
            action();
        } catch (...) {
            Log::Exception(std::current_exception(), nullptr, "main-thread action");
        }
    }
}

std::size_t MainThreadQueue::Pending() {
    std::lock_guard lock(Q().mutex);
    return Q().actions.size();
}

void MainThreadQueue::SetMainThread() {
    std::lock_guard lock(Q().mutex);
    Q().mainThread = std::this_thread::get_id();
}

void MainThreadQueue::Reset() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(Q().mutex);
        dropped.swap(Q().actions);
    }
    // Dropped outside the lock: a thread-pool result dropped unrun cancels its task, and that may post.
    dropped.clear();
}

bool IsMainThread() {
    std::lock_guard lock(Q().mutex);
    return Q().mainThread == std::this_thread::get_id();
}

void SwitchToMainThread::Post(detail::PromiseBase* p) {
    // The action shares ownership of the flag and can read it even if this awaiter is gone by
    // then; a false flag drops the resume.
    std::shared_ptr<bool> flag = alive;
    MainThreadQueue::Post([p, flag] {
        if (*flag) p->ResumeNow();
    });
}

void ThreadPool::Submit(std::function<void()> job) {
    auto& p = P();
    {
        std::lock_guard lock(p.mutex);
        // Threads start with the first job. New workers block on the mutex until this scope ends.
        p.EnsureWorkers();
        p.jobs.push_back(std::move(job));
    }
    p.wake.notify_one();
}

void ThreadPool::SetHeld(bool held) {
    auto& p = P();
    {
        std::lock_guard lock(p.mutex);
        p.held = held;
    }
    p.wake.notify_all();
}

bool ThreadPool::Held() {
    std::lock_guard lock(P().mutex);
    return P().held;
}

void ThreadPool::WaitIdle() {
    auto& p = P();
    std::unique_lock lock(p.mutex);
    // While held, queued jobs are ignored. A job must not call this, as it counts as running
    // itself and would wait forever.
    p.idle.wait(lock, [&p] { return p.running == 0 && (p.held || p.jobs.empty()); });
}

std::size_t ThreadPool::Queued() {
    std::lock_guard lock(P().mutex);
    return P().jobs.size();
}

void ThreadPool::Shutdown() {
    auto& p = P();
    {
        std::lock_guard lock(p.mutex);
        p.stopping = true;
        // Releases held jobs so that they run before the workers exit.
        p.held = false;
    }
    p.wake.notify_all();
    // Joined without the lock, which the workers need to finish. Clearing the list afterwards lets
    // a later Submit start new ones.
    for (auto& t : p.workers)
        if (t.joinable()) t.join();
    std::lock_guard lock(p.mutex);
    p.workers.clear();
    p.stopping = false;
}

}  // namespace Engine

// Kills: of one tween's target, of every tween, and the completions queued from user code.
#include "engine/tween/tween_manager.h"

namespace Engine::detail {

namespace {

int KillNested(TweenCore& s, const LifeBlock* life, bool kill) {
    int count = 0;
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        TweenCore* c = s.steps[i].child;
        if (!c || c->killed) continue;
        if (c->life == life) {
            if (kill) timeline::KillCore(*c, false);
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
            if (kill) Control(c, [=](TweenCore& x) { timeline::KillTop(x, complete); });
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
        Control(c, [=](TweenCore& x) { timeline::KillTop(x, complete); });
        ++count;
    }
    return count;
}

}  // namespace

void Manager::Drain() {
    if (draining || callbackDepth > 0 || deferred.empty()) return;
    draining = true;
    Busy busy;
    // By index: what runs here may queue more.
    for (std::size_t i = 0; i < deferred.size(); ++i) {
        Deferred d = std::move(deferred[i]);
        TweenCore* c = LiveCore(d.core, d.generation);
        switch (d.kind) {
            case Deferred::Kind::Complete:
                Control(c, [](TweenCore& x) { timeline::CompleteTop(x); });
                break;
            case Deferred::Kind::KillCompleting:
                Control(c, [](TweenCore& x) { timeline::KillTop(x, true); });
                break;
            case Deferred::Kind::KillAllCompleting:
                killAllQueued = false;
                KillEvery(true);
                break;
            case Deferred::Kind::KillTargetCompleting:
                KillTarget(d.life.get(), true, true);
                break;
        }
    }
    deferred.clear();
    draining = false;
}

}  // namespace Engine::detail

namespace Engine::Tweens {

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

}  // namespace Engine::Tweens

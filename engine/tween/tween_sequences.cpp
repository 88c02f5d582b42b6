// Building sequences: nesting tweens, intervals and callbacks as steps.
#include <algorithm>
#include <cmath>

#include "engine/tween/tween_manager.h"

namespace Engine::detail {

namespace {

bool Nestable(TweenCore* s, TweenCore* t) {
    if (!s || !t || s == t || !s->isSequence || s->started) return false;
    if (t->parent || t->started || t->firstUpdateDone) return false;
    // A sequence may itself be nested already, so its ancestors are checked too: a cycle would
    // make the recursive walks over children, such as layout, run without end.
    for (TweenCore* p = s; p; p = p->parent)
        if (p == t) return false;
    return true;
}

// Places are not worked out here: EnsureLayout does that when a duration or move next needs it.
// Ancestors are marked too, since a longer child shifts what follows it.
void AddStep(TweenCore* s, SequenceStep step) {
    s->steps.push_back(std::move(step));
    s->layoutDirty = true;
    timeline::MarkAncestorsDirty(*s, false);
}

// A time that is not a number (or infinite) would place the step nowhere.
bool InsertTimeOk(TweenCore* s, double time) {
    // A null sequence passes without a warning; the caller's own check turns it away.
    if (!s || std::isfinite(time)) return true;
    Log::Warning("Step not added: its insert time is not a finite time");
    return false;
}

void Nest(TweenCore* s, const TweenControl& tween, Placement placement, double time) {
    if (placement == Placement::Insert && !InsertTimeOk(s, time)) return;
    TweenCore* t = tween.Core();
    if (!Nestable(s, t)) {
        Log::Warning(
            "Tween not added to the sequence: a tween joins one sequence, before it is first "
            "updated, and only while the sequence has not started");
        return;
    }
    // From here UpdateOne and the kill walks pass over the tween at top level; it is reached
    // through its sequence.
    t->parent = s;
    // Makes the running or next Update end with Compact even if nothing was killed.
    Manager::Get().nestedSinceCompact = true;
    // KillCore lowers the count only for tweens without a parent, so a nested one has to leave it
    // here.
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

}  // namespace Engine::detail

namespace Engine {

using detail::TweenCore;

Sequence Sequence::FromCore(TweenCore* core) {
    Sequence s;
    if (core) {
        s._core = core;
        // KillCore raises the core's generation, so this copy no longer matches once the sequence
        // is killed.
        s._generation = core->generation;
    }
    return s;
}
// ---- Sequences ------------------------------------------------------------------------------

Sequence& Sequence::Append(const TweenControl& tween) {
    detail::Nest(Core(), tween, detail::Placement::Append, 0);
    return *this;
}
// Starts where the step added before it begins, after that step's delay. If that one was appended
// at 0 with a delay of 0.5, this one is placed at 0.5, and its own delay counts from there.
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
        // The order of arguments matters: a negative length and NaN both become 0.
        step.length = std::max(0.0f, seconds);
        detail::AddStep(s, std::move(step));
    }
    return *this;
}

// Layout moves the steps added earlier by this length, inserted ones included: a tween at 0 to 2
// runs from 1 to 3 after an interval of 1. Steps inserted later keep their given time.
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
    // Buildable comes first, so a started sequence logs one warning, not two.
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

namespace Tweens {

Sequence NewSequence() {
    return Sequence::FromCore(detail::NewTweenCore(true));
}

}  // namespace Tweens

}  // namespace Engine

/*
 * Runs timelines: an asset holds signals sorted by time, and a player moves a playhead over them
 * and hands on those it passes. StepAll feeds frame time to the enabled players in a per-context
 * live list. Step settles the new time before it delivers anything, so handlers may freely play,
 * seek or stop; the run counter tells Step that this happened and that the rest of its work is
 * void.
 */
#include "engine/animation/timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/context.h"
#include "engine/core/live_list.h"
#include "engine/runtime/time.h"

namespace Engine {

TimelineAsset::TimelineAsset(std::string name, double duration)
    : _name(std::move(name)), _duration(std::max(0.0, duration)) {}

std::shared_ptr<TimelineAsset> TimelineAsset::Create(std::string name, double duration) {
    return std::make_shared<TimelineAsset>(std::move(name), duration);
}

void TimelineAsset::SetDuration(double seconds) {
    _duration = std::max(0.0, seconds);
    // Signals past a shorter end are pulled onto it, which keeps the order but loses their old
    // times: 1, 4 and 6 cut to 3 become 1, 3 and 3, and lengthening again does not restore them.
    for (auto& s : _signals) s.time = std::min(s.time, _duration);
}

TimelineAsset& TimelineAsset::AddSignal(double time, std::string name) {
    TimelineSignal signal{std::clamp(time, 0.0, _duration), std::move(name)};
    // The upper bound places a signal after those of equal time, so they are delivered in the
    // order they were added.
    auto at = std::upper_bound(_signals.begin(), _signals.end(), signal.time,
                               [](double t, const TimelineSignal& s) { return t < s.time; });
    _signals.insert(at, std::move(signal));
    return *this;
}

namespace {
struct Players {
    detail::LiveList<TimelinePlayer> live;
};
Players& P() {
    return Context::Get<Players>();
}
}  // namespace

void TimelinePlayer::StepAll() {
    P().live.ForEach([&](TimelinePlayer* p) {
        double dt = p->_updateMode == TimelineUpdateMode::UnscaledGameTime ? Engine::Time::UnscaledDeltaTime()
                                                                           : Engine::Time::DeltaTime();
        try {
            p->Step(dt);
        } catch (...) {
            Log::Exception(std::current_exception(), p, "timeline");
        }
    });
}

void TimelinePlayer::OnEnable() {
    P().live.Add(this);
}

void TimelinePlayer::OnDisable() {
    P().live.Remove(this);
}

TimelinePlayer::~TimelinePlayer() {
    OnDisable();
}

void TimelinePlayer::OnStart() {
    if (_playOnStart && _asset) Play();
}

GameObject* TimelinePlayer::Receiver() const {
    if (GameObject* go = _receiver.Get()) return go;
    return GetGameObject();
}

void TimelinePlayer::SetAsset(std::shared_ptr<TimelineAsset> asset) {
    // Setting the same asset changes nothing, so Play with the asset already playing does not
    // restart it.
    if (asset == _asset) return;
    _asset = std::move(asset);
    _state = TimelineState::Stopped;
    _time = 0;
    _fresh = true;
    ++_run;
}

void TimelinePlayer::Play() {
    if (!_asset) {
        Log::Warning(Format("TimelinePlayer '{0}': there is no timeline to play.", Name()), this);
        return;
    }
    if (_state == TimelineState::Playing) return;
    // A paused player keeps its flag as it was, so a signal delivered just before the pause is not
    // repeated on resuming.
    if (_state == TimelineState::Stopped) _fresh = true;
    _state = TimelineState::Playing;
    ++_run;
}

void TimelinePlayer::Play(std::shared_ptr<TimelineAsset> asset) {
    SetAsset(std::move(asset));
    Play();
}

void TimelinePlayer::Pause() {
    if (_state == TimelineState::Playing) _state = TimelineState::Paused;
}

void TimelinePlayer::Resume() {
    if (_state == TimelineState::Paused) _state = TimelineState::Playing;
}

void TimelinePlayer::Stop() {
    if (_state == TimelineState::Stopped) return;
    _state = TimelineState::Stopped;
    _time = 0;
    _fresh = true;
    ++_run;
    // Raised last, with the player already rewound, so a handler can call Play again.
    FireStopped();
}

void TimelinePlayer::SetTime(double seconds) {
    // Without an asset the duration is 0, so any seek lands on 0.
    _time = std::clamp(seconds, 0.0, Duration());
    _fresh = true;
    ++_run;
}

void TimelinePlayer::FireStopped() {
    try {
        Stopped.Raise(this);
    } catch (...) {
        Log::Exception(std::current_exception(), this, "timeline stopped");
    }
}

void TimelinePlayer::Deliver(const TimelineSignal& signal) {
    GameObject* target = Receiver();
    AnimationEvent e;
    e.name = signal.name;
    e.time = static_cast<float>(signal.time);
    // The receiver is only looked up, not added; an object without one gets the warning below.
    auto* receiver = target ? target->GetComponent<EventReceiver>() : nullptr;
    if (!receiver || !receiver->Deliver(e))
        Log::Warning(Format("TimelinePlayer '{0}': no receiver for the signal '{1}'.", Name(), signal.name),
                     this);
}

void TimelinePlayer::Step(double deltaTime) {
    if (_state != TimelineState::Playing || !_asset) return;
    const double duration = _asset->Duration();
    const double from = _time, to = _time + std::max(0.0, deltaTime);
    const bool fresh = _fresh;
    // Cleared before delivery, so that a handler's seek or stop can set it again for the next
    // step.
    _fresh = false;
    // Counting up here too means that a handler calling Step itself ends this outer delivery.
    const unsigned run = ++_run;
    Ref<TimelinePlayer> self(this);
    // The range excludes its start, because the previous step already delivered a signal lying
    // there; only a fresh playhead includes it.
    auto in = [&](double t) { return (fresh ? t >= from : t > from) && t <= to; };

    // The signals passed, in time order (over every loop passed, when looping).
    std::vector<const TimelineSignal*> passed;
    const bool loops = _wrap == TimelineWrap::Loop && duration > 0;
    if (loops) {
        // Each pass k shifts the signals by k durations. With duration 2, from 1.5 to 4.5, a
        // signal at 0.5 is tried at 0.5, 2.5 and 4.5 and passes twice; the playhead wraps to 0.5.
        for (double k = std::floor(from / duration); k * duration <= to; k += 1.0)
            for (auto& s : _asset->Signals()) {
                if (in(k * duration + s.time)) passed.push_back(&s);
            }
        _time = std::fmod(to, duration);
    } else {
        for (auto& s : _asset->Signals())
            if (in(s.time) && s.time <= duration) passed.push_back(&s);
        _time = std::min(to, duration);
    }
    for (auto* s : passed) {
        Deliver(*s);
        // Leaving here also skips the end handling below. Pause does not raise the counter, so a
        // handler that pauses still lets the remaining signals of this step through.
        if (!self || _run != run) return;
    }
    // Hold stays in the Playing state at the end, where later steps find no signal beyond the
    // playhead.
    if (!loops && to >= duration && _wrap == TimelineWrap::None) {
        _state = TimelineState::Stopped;
        _time = 0;
        _fresh = true;
        ++_run;
        FireStopped();
    }
}

}  // namespace Engine

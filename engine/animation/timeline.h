#pragma once
// Timelines: an asset of a duration with signal markers, and a player that runs one on game time.
// A signal is delivered to the handlers registered under its name on the player's receiver object (the
// player's own object unless another is bound). The player's Stopped event fires once when it stops:
// at the end of a timeline that does not loop or hold, and on Stop.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/event_receiver.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"

namespace Engine {

struct TimelineSignal {
    double time = 0;
    std::string name;
};

class TimelineAsset {
public:
    TimelineAsset(std::string name, double duration);
    static std::shared_ptr<TimelineAsset> Create(std::string name, double duration);

    const std::string& Name() const { return _name; }
    double Duration() const { return _duration; }
    void SetDuration(double seconds);
    // Signals are kept in time order; times are clamped to the duration.
    TimelineAsset& AddSignal(double time, std::string name);
    const std::vector<TimelineSignal>& Signals() const { return _signals; }

private:
    std::string _name;
    double _duration;
    std::vector<TimelineSignal> _signals;
};

enum class TimelineState { Stopped, Playing, Paused };
// At the end: stop (and raise Stopped), hold the last frame, or start over.
enum class TimelineWrap { None, Hold, Loop };
enum class TimelineUpdateMode { GameTime, UnscaledGameTime };

class TimelinePlayer : public Behaviour {
public:
    const std::shared_ptr<TimelineAsset>& Asset() const { return _asset; }
    // A new asset stops what was playing (without the Stopped event) and rewinds.
    void SetAsset(std::shared_ptr<TimelineAsset> asset);
    bool PlayOnStart() const { return _playOnStart; }
    void SetPlayOnStart(bool play) { _playOnStart = play; }
    TimelineWrap WrapMode() const { return _wrap; }
    void SetWrapMode(TimelineWrap wrap) { _wrap = wrap; }
    TimelineUpdateMode UpdateMode() const { return _updateMode; }
    void SetUpdateMode(TimelineUpdateMode mode) { _updateMode = mode; }
    // Where signals go; the player's own object when none is bound (or the bound one is gone).
    GameObject* Receiver() const;
    void SetReceiver(GameObject* receiver) { _receiver = Ref<GameObject>(receiver); }

    // Starts from the present time (0 after a stop); resumes when paused; nothing while playing.
    void Play();
    void Play(std::shared_ptr<TimelineAsset> asset);
    void Pause();
    void Resume();
    // Back to time 0; raises Stopped unless already stopped.
    void Stop();

    double Time() const { return _time; }
    // Moves the playhead without delivering the signals in between.
    void SetTime(double seconds);
    double Duration() const { return _asset ? _asset->Duration() : 0.0; }
    TimelineState State() const { return _state; }

    Event<TimelinePlayer*> Stopped;

    // Advances by `deltaTime` seconds; playing players advance once per frame in phase 8.
    void Step(double deltaTime);
    static void StepAll();

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    ~TimelinePlayer() override;

private:
    void Deliver(const TimelineSignal& signal);
    void FireStopped();

    std::shared_ptr<TimelineAsset> _asset;
    Ref<GameObject> _receiver;
    bool _playOnStart = false;
    TimelineWrap _wrap = TimelineWrap::None;
    TimelineUpdateMode _updateMode = TimelineUpdateMode::GameTime;
    TimelineState _state = TimelineState::Stopped;
    double _time = 0;
    // The next step delivers a signal lying exactly at the playhead.
    bool _fresh = true;
    // Rises whenever the playhead is moved by a call, so that a signal handler that plays, stops or
    // seeks ends the delivery of the step that called it.
    unsigned _run = 0;
};

}  // namespace Engine

#pragma once
// Records the world pose of a set of objects over time and plays it back. Nothing here runs by
// itself: a caller drives recording and playback (or starts Play's routine).
#include <stdexcept>
#include <string>
#include <vector>

#include "core/transform_replay/transform_record.h"
#include "engine/core/game_object.h"
#include "engine/runtime/routine.h"

namespace Vorlane::PhysicsReplay {

// Record, Replay, Stop or Play before RecordSetUp gave the manager its entries.
class ReplayNotSetUpException : public std::logic_error {
public:
    explicit ReplayNotSetUpException(const std::string& operation)
        : std::logic_error("[ReplayManager] " + operation + " before RecordSetUp") {}
};

class RecordEntry : public Engine::Behaviour {
public:
    // Its own object's transform at `time`.
    void RecordFrame(float time);
    void Replay(float time);
    void Clear();

    const TransformRecord& Record() const { return _transformRecord; }

private:
    TransformRecord _transformRecord;
};

class ReplayManager : public Engine::Behaviour {
public:
    // Samples per second for whoever drives Record; the manager itself does not read it.
    float RecordRate() const { return _recordRate; }
    void SetRecordRate(float rate) { _recordRate = rate; }
    bool IsPlaying() const { return _isPlaying; }
    // The recording start (engine seconds) while recording, the playback clock while playing.
    float StartTime() const { return _startTime; }

    // Keeps a copy of the entries; recording times count from now.
    void RecordSetUp(const std::vector<RecordEntry*>& entries);
    // Every entry records at the time since RecordSetUp; `deltaTime` is not used.
    void Record(float deltaTime);
    // The playback clock back to 0.
    void ReplaySetUp();
    // Advances the playback clock by `deltaTime` and puts every entry at it.
    void Replay(float deltaTime);
    // While playing: every entry back to its first sample, not playing. A running Play routine goes on
    // in the next frame from where the clock stood.
    void Stop();
    // Replay with each frame's delta time, once per frame, without end. Each call starts another
    // routine, so a second call doubles the speed.
    Engine::RoutineHandle Play();

private:
    void RequireSetUp(const char* operation) const;
    Engine::Routine PlayRoutine();

    float _recordRate = 30;
    std::vector<Engine::Ref<RecordEntry>> _recordEntries;
    bool _isSetUp = false;
    float _startTime = 0;
    bool _isPlaying = false;
};

}  // namespace Vorlane::PhysicsReplay

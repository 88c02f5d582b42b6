/*
 * Samples entries against a recording clock and poses them from a playback clock, both kept in
 * _startTime. Call RecordSetUp, then Record repeatedly, then ReplaySetUp before Replay or Play, or
 * playback would begin at the recording's start time instead of 0.
 */
#include "core/transform_replay/replay_manager.h"

#include "engine/runtime/awaitables.h"
#include "engine/runtime/time.h"

namespace Vorlane::PhysicsReplay {

void RecordEntry::RecordFrame(float time) {
    _transformRecord.Add(GetTransform(), time);
}

void RecordEntry::Replay(float time) {
    TransformExtensions::SetData(GetTransform(), _transformRecord.Get(time));
}

void RecordEntry::Clear() {
    _transformRecord.Clear();
}

void ReplayManager::RecordSetUp(const std::vector<RecordEntry*>& entries) {
    _startTime = static_cast<float>(Engine::Time::TimeSinceStart());
    _recordEntries.assign(entries.begin(), entries.end());
    _isSetUp = true;
}

void ReplayManager::RequireSetUp(const char* operation) const {
    if (!_isSetUp) throw ReplayNotSetUpException(operation);
}

void ReplayManager::Record(float deltaTime) {
    RequireSetUp("Record");
    // With RecordSetUp at 12 s, a call at 12.5 s records at 0.5.
    float time = static_cast<float>(Engine::Time::TimeSinceStart()) - _startTime;
    for (auto& entry : _recordEntries)
        if (entry) entry->RecordFrame(time);
}

void ReplayManager::ReplaySetUp() {
    _startTime = 0;
}

void ReplayManager::Replay(float deltaTime) {
    RequireSetUp("Replay");
    _isPlaying = true;
    _startTime += deltaTime;
    // The list holds references that can become empty when an object is destroyed, so such entries
    // are skipped.
    for (auto& entry : _recordEntries)
        if (entry) entry->Replay(_startTime);
}

void ReplayManager::Stop() {
    RequireSetUp("Stop");
    if (!_isPlaying) return;
    _isPlaying = false;
    // Only the poses go back; _startTime keeps its value until ReplaySetUp.
    for (auto& entry : _recordEntries)
        if (entry) entry->Replay(0);
}

Engine::RoutineHandle ReplayManager::Play() {
    RequireSetUp("Play");
    return StartRoutine(PlayRoutine());
}

Engine::Routine ReplayManager::PlayRoutine() {
    for (;;) {
        Replay(Engine::Time::DeltaTime());
        // Gives the frame back to the engine; without it the endless loop would never return.
        co_await Engine::NextFrame();
    }
}

}  // namespace Vorlane::PhysicsReplay

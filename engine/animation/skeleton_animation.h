#pragma once
// The 2D skeletal track player: skeleton data names its clips and their durations, and a
// SkeletonAnimation plays one clip per track on game time. Each clip set on a track is a track entry
// whose Complete event fires at every end of the clip: once for a clip that does not loop (which then
// holds its last frame), at the end of each pass for one that loops.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"

namespace Engine {

struct SkeletonClip {
    std::string name;
    float duration = 0;
};

class SkeletonData {
public:
    explicit SkeletonData(std::string name) : _name(std::move(name)) {}
    static std::shared_ptr<SkeletonData> Create(std::string name);

    const std::string& Name() const { return _name; }
    // A clip of a name already present replaces it; negative durations count as 0.
    SkeletonData& AddClip(std::string name, float duration);
    const SkeletonClip* FindClip(const std::string& name) const;
    const std::vector<SkeletonClip>& Clips() const { return _clips; }

private:
    std::string _name;
    std::vector<SkeletonClip> _clips;
};

class TrackEntry {
public:
    TrackEntry(int trackIndex, SkeletonClip clip, bool loop)
        : _trackIndex(trackIndex), _clip(std::move(clip)), _loop(loop) {}

    int TrackIndex() const { return _trackIndex; }
    const std::string& AnimationName() const { return _clip.name; }
    float Duration() const { return _clip.duration; }
    bool Loop() const { return _loop; }
    // Seconds played since the entry was set (scaled by the animation's time scale).
    float TrackTime() const { return static_cast<float>(_trackTime); }
    // Where in the clip it is: wraps when looping, held at the end otherwise.
    float AnimationTime() const;
    // A clip that does not loop has reached its end.
    bool IsComplete() const { return _completed; }

    // At each end of the clip (see the header note).
    Event<TrackEntry*> Complete;

private:
    friend class SkeletonAnimation;
    int _trackIndex;
    SkeletonClip _clip;
    bool _loop;
    double _trackTime = 0;  // summed in double: 60 steps of 1/60 s reach 1 s
    bool _completed = false;
};

enum class SkeletonUpdateMode { GameTime, UnscaledGameTime };

class SkeletonAnimation : public Behaviour {
public:
    explicit SkeletonAnimation(std::shared_ptr<const SkeletonData> data = nullptr) : _data(std::move(data)) {}

    const std::shared_ptr<const SkeletonData>& Data() const { return _data; }
    // New data clears every track (their entries complete no more).
    void SetData(std::shared_ptr<const SkeletonData> data);

    // Replaces what the track plays; the old entry fires nothing more. A clip the data does not name
    // is logged as a warning and leaves the track as it was (null is returned).
    std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, const std::string& name, bool loop);
    // The entry the track plays, or null.
    std::shared_ptr<TrackEntry> GetCurrent(int trackIndex) const;
    void ClearTrack(int trackIndex);
    void ClearTracks();

    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float scale) { _timeScale = scale; }
    SkeletonUpdateMode UpdateMode() const { return _updateMode; }
    void SetUpdateMode(SkeletonUpdateMode mode) { _updateMode = mode; }

    // Moves every track on by `deltaTime` seconds times the time scale, then raises the completions
    // of the step in track order. Enabled animations step once per frame in phase 8.
    void Step(float deltaTime);
    static void StepAll();

    void OnEnable() override;
    void OnDisable() override;
    ~SkeletonAnimation() override;

private:
    std::shared_ptr<const SkeletonData> _data;
    std::vector<std::shared_ptr<TrackEntry>> _tracks;
    float _timeScale = 1;
    SkeletonUpdateMode _updateMode = SkeletonUpdateMode::GameTime;
};

}  // namespace Engine

/*
 * Plays named clips as moving playheads, one per track; only durations matter here and nothing is
 * posed. Enabled animations register in a live list kept per context, and StepAll gives each of
 * them the frame's delta time. Step first advances the tracks and only then raises the
 * completions, so a handler sees every track at its new time. Entries are shared with callers, who
 * may keep one after its track has moved on.
 */
#include "engine/animation/skeleton_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/context.h"
#include "engine/core/format.h"
#include "engine/core/live_list.h"
#include "engine/core/log.h"
#include "engine/runtime/time.h"

namespace Engine {

std::shared_ptr<SkeletonData> SkeletonData::Create(std::string name) {
    return std::make_shared<SkeletonData>(std::move(name));
}

SkeletonData& SkeletonData::AddClip(std::string name, float duration) {
    duration = std::max(0.0f, duration);
    // Entries already playing hold their own copy of the clip, so a changed duration reaches only
    // entries set afterwards.
    for (auto& clip : _clips)
        if (clip.name == name) {
            clip.duration = duration;
            return *this;
        }
    _clips.push_back({std::move(name), duration});
    return *this;
}

// The pointer leads into the clip list, so a later AddClip may invalidate it; SetAnimation copies
// the clip at once.
const SkeletonClip* SkeletonData::FindClip(const std::string& name) const {
    for (const auto& clip : _clips)
        if (clip.name == name) return &clip;
    return nullptr;
}

namespace {
// Frame steps are floats: an end within this of the playhead counts as reached.
constexpr double kEndTolerance = 1e-6;
}  // namespace

float TrackEntry::AnimationTime() const {
    const double d = _clip.duration;
    if (d <= 0) return 0;
    if (!_loop) return static_cast<float>(std::min(_trackTime, d));
    // The tolerance can count a pass slightly early, which the clamp below absorbs: with d = 0.5
    // and a track time of 0.9999999995, passes is 2 and the remainder of -5e-10 becomes 0.
    const double passes = std::floor((_trackTime + kEndTolerance) / d);
    return static_cast<float>(std::max(0.0, _trackTime - passes * d));
}

namespace {
struct Skeletons {
    detail::LiveList<SkeletonAnimation> live;
};
Skeletons& S() {
    return Context::Get<Skeletons>();
}
}  // namespace

void SkeletonAnimation::StepAll() {
    S().live.ForEach([](SkeletonAnimation* a) {
        const double dt = a->_updateMode == SkeletonUpdateMode::UnscaledGameTime ? Time::UnscaledDeltaTime()
                                                                                 : Time::DeltaTime();
        // Completion handlers run inside Step; catching here lets the remaining animations still
        // advance this frame.
        try {
            a->Step(static_cast<float>(dt));
        } catch (...) {
            Log::Exception(std::current_exception(), a, "skeleton animation");
        }
    });
}

void SkeletonAnimation::OnEnable() {
    S().live.Add(this);
}

void SkeletonAnimation::OnDisable() {
    S().live.Remove(this);
}

SkeletonAnimation::~SkeletonAnimation() {
    // Leaves the live list even if no OnDisable came first, so that StepAll is not left with a
    // dangling pointer.
    OnDisable();
}

void SkeletonAnimation::SetData(std::shared_ptr<const SkeletonData> data) {
    _data = std::move(data);
    _tracks.clear();
}

std::shared_ptr<TrackEntry> SkeletonAnimation::SetAnimation(int trackIndex, const std::string& name,
                                                            bool loop) {
    if (trackIndex < 0) {
        Log::Warning(Format("SkeletonAnimation '{0}': no track {1}.", Name(), trackIndex), this);
        return nullptr;
    }
    const SkeletonClip* clip = _data ? _data->FindClip(name) : nullptr;
    if (!clip) {
        Log::Warning(Format("SkeletonAnimation '{0}': the skeleton has no clip '{1}'.", Name(), name), this);
        return nullptr;
    }
    // Growing for a high index leaves the tracks between empty; Step and GetCurrent both allow for
    // null entries.
    if (static_cast<size_t>(trackIndex) >= _tracks.size()) _tracks.resize(trackIndex + 1);
    auto entry = std::make_shared<TrackEntry>(trackIndex, *clip, loop);
    _tracks[trackIndex] = entry;
    return entry;
}

std::shared_ptr<TrackEntry> SkeletonAnimation::GetCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= _tracks.size()) return nullptr;
    return _tracks[trackIndex];
}

void SkeletonAnimation::ClearTrack(int trackIndex) {
    if (trackIndex >= 0 && static_cast<size_t>(trackIndex) < _tracks.size()) _tracks[trackIndex].reset();
}

void SkeletonAnimation::ClearTracks() {
    _tracks.clear();
}

void SkeletonAnimation::Step(float deltaTime) {
    // A negative delta or time scale counts as 0: playheads never run backwards.
    const double dt = std::max(0.0, static_cast<double>(deltaTime) * _timeScale);
    std::vector<std::shared_ptr<TrackEntry>> completed;
    for (const auto& entry : _tracks) {
        if (!entry) continue;
        const double d = entry->_clip.duration;
        const double from = entry->_trackTime, to = from + dt;
        entry->_trackTime = to;
        // Without looping, the flag limits completion to once while the track time keeps counting.
        // With looping, the passes before and after are compared: for d = 0.5, moving from 0.4 to
        // 0.6 goes from pass 0 to 1 and completes. A looping clip of zero length completes at each
        // step that moves time.
        if (!entry->_loop) {
            if (!entry->_completed && to + kEndTolerance >= d) {
                entry->_completed = true;
                completed.push_back(entry);
            }
        } else if (dt > 0 && (d <= 0 || std::floor((to + kEndTolerance) / d) >
                                            std::floor((from + kEndTolerance) / d))) {
            // However many passes one step covers, it completes once.
            completed.push_back(entry);
        }
    }
    // A handler may destroy this object, hence the weak reference. The completed list shares
    // ownership of its entries, so they outlive a change to the tracks.
    Ref<SkeletonAnimation> self(this);
    for (const auto& entry : completed) {
        // A handler may have replaced or cleared this entry, or destroyed the animation.
        if (!self) return;
        if (GetCurrent(entry->_trackIndex) != entry) continue;
        entry->Complete.Raise(entry.get());
    }
}

}  // namespace Engine

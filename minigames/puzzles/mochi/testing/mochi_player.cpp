#include "minigames/puzzles/mochi/testing/mochi_player.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/time.h"
#include "minigames/puzzles/mochi/mochi_mode.h"

namespace Tablewise::Mochi::Testing {

namespace {
// The press lands two frames after the impact is seen; the hand is over the cake from 0.05 s to
// 0.45 s of its beat and the head reaches it 0.104 s after a strike starts.
constexpr double PressDelay = 2.0 / 60.0;
constexpr double HandLeaves = 0.455;
constexpr double HeadArrives = 0.104;
constexpr double Margin = 0.05;
}  // namespace

MochiPlayer::MochiPlayer(Minigames::Testing::Player& player, GameController* mode, double step)
    : _player(player), _mode(mode), _step(step) {}

int MochiPlayer::BeatsThatFit(double seconds) {
    double room = seconds + HeadArrives - HandLeaves - Margin - PressDelay;
    if (room < 0) return 0;
    return static_cast<int>(std::floor(room / Design::BeatLength)) + 1;
}

void MochiPlayer::Press(int holdFrames) {
    auto where = _player.WhereIs(_mode->_mochi->GetGameObject());
    if (!where) return;
    auto& script = Engine::Input::Script();
    long long next = Engine::Time::FrameCount() + 1;
    script.PressAt(next, *where);
    script.ReleaseAt(next + holdFrames, *where);
    ++_presses;
}

bool MochiPlayer::FrameAndWatch() {
    _player.Frame();
    Engine::AnimatorStateInfo state = _mode->_hammer->_animation->CurrentState(0);
    bool beat = state.name == "Beat";
    bool impact = beat && state.normalizedTime >= Design::StrikeImpact &&
                  (!_lastWasBeat || _lastTime < Design::StrikeImpact || state.normalizedTime < _lastTime);
    _lastWasBeat = beat;
    _lastTime = state.normalizedTime;
    if (impact) ++_impacts;
    return impact;
}

bool MochiPlayer::PlayUntil(const std::function<bool()>& done, double seconds) {
    const auto& pattern = _mode->Config()->HammerDelayPattern();
    for (double t = 0; t < seconds; t += _step) {
        if (done()) return true;
        if (!FrameAndWatch() || pattern.empty()) continue;
        // The strike that just landed was number _impacts of the loop; the next waits its own delay.
        double next = pattern[static_cast<std::size_t>(_impacts) % pattern.size()];
        double pause = Design::HammerPause + next - Design::StrikeImpact * Design::StrikeLength;
        int beats = BeatsThatFit(pause);
        if (beats == 0) continue;
        // One beat is a tap; more are a held press let go during the last one.
        int hold =
            beats == 1 ? 2 : static_cast<int>(std::lround((Design::BeatLength * (beats - 1) + 0.1) / _step));
        auto& script = Engine::Input::Script();
        auto where = _player.WhereIs(_mode->_mochi->GetGameObject());
        if (!where) continue;
        long long at = Engine::Time::FrameCount() + 2;
        script.PressAt(at, *where);
        script.ReleaseAt(at + hold, *where);
        ++_presses;
    }
    return done();
}

bool MochiPlayer::TapIntoStrike(double seconds) {
    bool wasBeat = _mode->_hammer->_animation->CurrentState(0).name == "Beat";
    for (double t = 0; t < seconds; t += _step) {
        FrameAndWatch();
        bool beat = _mode->_hammer->MovingDown() && _lastWasBeat && _lastTime < Design::StrikeImpact;
        if (beat && !wasBeat) {
            Press(2);
            return true;
        }
        wasBeat = beat;
    }
    return false;
}

}  // namespace Tablewise::Mochi::Testing

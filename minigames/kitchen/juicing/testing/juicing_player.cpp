/*
 * Plays a juicing level through scripted pointer input, reading the game's own state to decide
 * where and when to press. PlayToWin goes from bar to bar: it waits for a still vegetable, taps
 * the matching button if another vegetable is over the knife, then holds over the glass until the
 * bar fills. PlayToLose keeps one hold until the glass is full. _holding and _holdAt carry a press
 * across calls until Release ends it.
 */
#include "minigames/kitchen/juicing/testing/juicing_player.h"

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/kitchen/juicing/controls.h"
#include "minigames/kitchen/juicing/glass.h"
#include "minigames/kitchen/juicing/juice_item.h"
#include "minigames/kitchen/juicing/juicing_controller.h"

namespace Tablewise::Juicing::Testing {

JuicingPlayer::JuicingPlayer(Minigames::Testing::Player& player, GameController* mode)
    : _player(player), _mode(mode) {}

SelectButton* JuicingPlayer::ButtonFor(const JuiceProgressBar* bar) const {
    if (!bar || !bar->_icon) return nullptr;
    // Bar and button match when they show the same sprite; a button whose icon is hidden is passed
    // over even if its sprite matches.
    for (SelectButton* button : {_mode->_leftButton, _mode->_rightButton}) {
        if (!button || !button->_icon || !button->_icon->GetGameObject()->ActiveInHierarchy()) continue;
        if (button->_icon->GetSprite() == bar->_icon->GetSprite()) return button;
    }
    return nullptr;
}

bool JuicingPlayer::Tap(SelectButton* button) {
    if (!button || !button->_meshRenderer) return false;
    ++_presses;
    return _player.Tap(button->_meshRenderer->GetGameObject());
}

bool JuicingPlayer::WaitUntilSettled(double seconds) {
    JuicingController* machine = _mode->Machine();
    return _player.WaitUntil(
        [machine] {
            JuiceItem* item = machine->CurrentItem();
            return item && !item->IsMoving();
        },
        seconds);
}

bool JuicingPlayer::Press() {
    auto where = _player.WhereIs(_mode->Machine()->_glass->GetGameObject());
    if (!where) return false;
    // Kept so that Release lifts the pointer at the very point where it went down, wherever the
    // glass is by then.
    _holdAt = *where;
    Engine::Input::Script().Press(_holdAt);
    _holding = true;
    ++_presses;
    _player.Frame();
    return true;
}

void JuicingPlayer::Release() {
    if (!_holding) return;
    Engine::Input::Script().Release(_holdAt);
    _holding = false;
    _player.Frame();
}

bool JuicingPlayer::HoldUntil(const std::function<bool()>& done, double seconds, bool release) {
    // A hold left open by an earlier call with release false carries on here without a second
    // press being sent or counted.
    if (!_holding && !Press()) return false;
    bool reached = _player.WaitUntil(done, seconds);
    if (release) Release();
    return reached;
}

bool JuicingPlayer::PlayToWin(double seconds) {
    // One deadline covers all the bars: with 30 seconds given and 12 used, the next wait gets 18.
    double until = _player.Elapsed() + seconds;
    for (JuiceProgressBar* bar : _mode->_juiceProgressBars) {
        if (!bar->GetGameObject()->ActiveInHierarchy() || bar->IsFull()) continue;
        JuicingController* machine = _mode->Machine();
        if (!WaitUntilSettled(until - _player.Elapsed())) return false;
        if (machine->CurrentItem() != bar->Item()) {
            if (!Tap(ButtonFor(bar))) return false;
            if (!WaitUntilSettled(until - _player.Elapsed())) return false;
        }
        if (!HoldUntil([bar] { return bar->IsFull(); }, until - _player.Elapsed())) return false;
        // The vegetable is lifted off the knife before the next choice.
        if (!WaitUntilSettled(until - _player.Elapsed())) return false;
    }
    return true;
}

bool JuicingPlayer::PlayToLose(double seconds) {
    if (!WaitUntilSettled(seconds)) return false;
    return HoldUntil([this] { return _mode->Machine()->GlassIsFull(); }, seconds);
}

}  // namespace Tablewise::Juicing::Testing

/*
 * Runs one level from its option to its end. Load picks the option, OnLoaded starts Play, and
 * StartGame connects the input, hand, hammer and cake once the camera move is over. From then on
 * the actors' events drive everything: beats and blows add to the cake's progress, whose change
 * comes back here to fill the bar and to win at 1, while damage to the hand loses. A win, a loss
 * and a skip all pass through OnComplete, which bars a new start and takes the handlers off.
 */
#include "minigames/puzzles/mochi/game_controller.h"

#include "core/extensions/render_extensions.h"
#include "engine/core/format.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/render_tweens.h"
#include "engine/tween/tweens.h"
#include "minigames/common/mode_option.h"
#include "shell/config/game_mode_configs.h"
#include "shell/services/vibration_manager.h"
#include "shell/widgets/animation_extensions.h"
#include "shell/widgets/input_areas.h"
#include "shell/widgets/progress_bars.h"
#include "ui/text/text.h"

namespace Tablewise::Mochi {

using Vorlane::HapticType;

void GameController::OnCreate() {
    if (_wall) SetWallMaterial(_wall->SharedMaterial());
    for (int layer = 0; layer < 32; ++layer) {
        // Each pair is saved before it is changed, because the matrix outlives this scene and
        // OnDestroy puts the saved row back.
        _ignoredBefore[static_cast<std::size_t>(layer)] =
            Engine::Physics::LayerCollisionIgnored(HandTriggerLayer, layer);
        Engine::Physics::IgnoreLayerCollision(HandTriggerLayer, layer, layer != HammerLayer);
    }
    if (_progressBarTransform) {
        // A std::function rather than auto, since the lambda calls itself for the children at
        // every depth.
        std::function<void(Engine::Transform*)> collect = [&](Engine::Transform* t) {
            for (auto* sprite : t->GetGameObject()->GetComponents<Engine::SpriteRenderer>())
                _progressSprites.push_back(sprite);
            for (Engine::Transform* child : t->Children()) collect(child);
        };
        collect(_progressBarTransform);
        for (auto* sprite : _progressSprites) Vorlane::SpriteExtensions::SetAlpha(sprite, 0);
    }
    SetInitialCameraValues();
    // Empties the bar; 0 is below 1, so this call cannot finish the level.
    OnProgressChanged(0);
    if (_tapText) AnimationExtensions::DOFade(_tapText, 0, 0);
}

void GameController::OnDestroy() {
    if (_progressSequence.IsActive()) _progressSequence.Kill();
    if (_tapSequence.IsActive()) _tapSequence.Kill();
    Unsubscribe();
    for (int layer = 0; layer < 32; ++layer)
        Engine::Physics::IgnoreLayerCollision(HandTriggerLayer, layer,
                                              _ignoredBefore[static_cast<std::size_t>(layer)]);
}

// The influences are tested as "not greater than zero", so a NaN counts as unable to move the
// cake, as zero and negative values do. One positive influence is enough to accept the option.
void GameController::Load(int optionIndex) {
    auto found = Minigames::ModeOption<MochiConfig>(GameMode, optionIndex, "Mochi");
    if (!found) return RefuseLevel();
    // Neither the hand nor the hammer moving the cake on, the level never ends.
    if (!(found->HandProgressInfluence() > 0) && !(found->HammerProgressInfluence() > 0))
        return RefuseLevel("Mochi", Engine::Format("nothing in option {0} makes the cake", optionIndex));
    // Shares the record's life, so the option stays valid while this level plays.
    _config = found.Shared();
    if (_mochi) _mochi->SetColor(_config->MochiColor());
    SetWallTexture(_config->WallTexture());
}

void GameController::OnLoaded() {
    // Play runs on by itself, so OnLoaded returns without waiting for the camera.
    Play().Forget();
}

Engine::Task<> GameController::Play() {
    _progressSequence = Engine::Tweens::NewSequence();
    for (auto* sprite : _progressSprites) _progressSequence.Join(Engine::Tweens::Fade(sprite, 1, 0.3f));
    co_await CameraMoveTo(1.5f);
    ShowTapText();
    StartGame();
}

// Nobody waits for the hint: StartGame follows at once and the hammer may strike while it shows.
// It lasts 0.2 + 0.45 + 1.5 + 0.35 = 2.5 s, and shrinks back to its own size as it fades out.
void GameController::ShowTapText() {
    if (!_tapText) return;
    Engine::Transform* t = _tapText->GetTransform();
    t->SetLocalScale({1, 1, 1});
    _tapSequence = Engine::Tweens::NewSequence();
    _tapSequence.AppendInterval(0.2f);
    _tapSequence.Append(AnimationExtensions::DOFade(_tapText, 1, 0.45f).SetEase(Engine::Ease::InBack));
    _tapSequence.AppendInterval(1.5f);
    _tapSequence.Join(Engine::Tweens::Scale(t, 1.1f, 0.35f));
    _tapSequence.Append(Engine::Tweens::Scale(t, 1.0f, 0.35f));
    _tapSequence.Join(AnimationExtensions::DOFade(_tapText, 0, 0.35f));
}

void GameController::StartGame() {
    // A skip during the camera move has set _ended by now, and _subscribed keeps the handlers from
    // being added twice. The handlers use _hand, _hammer, _mochi and _config untested because of
    // this line.
    if (_ended || _subscribed || !_config || !_inputHandler || !_hand || !_hammer || !_mochi) return;
    _down = _inputHandler->Down += [this](Vorlane::UI::InputPoint point) { OnDown(point); };
    _progress = _mochi->ProgressChange += [this](float value) { OnProgressChanged(value); };
    _inputHandler->SetEnabled(true);
    _handPunch = _hand->HandPunch += [this] { OnHandPunched(); };
    _handReturned = _hand->HandReturned += [this] { OnHandAnimationCompleted(); };
    _damage = _hand->DamageReceived += [this] { OnHandDamaged(); };
    _hand->StartGame();
    _hammerPunch = _hammer->HammerPunch += [this] { OnHammerPunched(); };
    // Set before the hammer starts, so that an end reached from then on finds it true and
    // Unsubscribe does its work.
    _subscribed = true;
    _hammer->StartPlaying(_config->HammerDelayPattern());
}

void GameController::OnDown(Vorlane::UI::InputPoint) {
    _hand->Punch();
}

void GameController::OnProgressChanged(float value) {
    if (_progressBar) _progressBar->SetValue(value);
    // Progress is not clamped and may step over 1: at 0.98 a hand beat worth 0.05 gives 1.03,
    // which still wins.
    if (value >= 1) OnFinished();
}

void GameController::OnHandPunched() {
    _mochi->AddProgress(_config->HandProgressInfluence());
    _mochi->OnHandPunch();
}

void GameController::OnHandAnimationCompleted() {
    // A press during a beat is not kept, so a finger still held is looked at again when the hand
    // is back; this is how holding kneads on.
    if (_inputHandler->IsPressing()) _hand->Punch();
}

void GameController::OnHammerPunched() {
    _mochi->AddProgress(_config->HammerProgressInfluence());
    _mochi->OnHammerPunch();
}

void GameController::OnHandDamaged() {
    // Comes before the reactions, so the progress handler is already off and a lost level cannot
    // also be won.
    OnComplete();
    _hammer->OnFailure();
    VibrationManager::Vibrate(HapticType::Failure, false);
    OnDefeat();
}

void GameController::OnFinished() {
    OnComplete();
    _hand->OnSuccess();
    _hammer->OnSuccess();
    VibrationManager::Vibrate(HapticType::Success, false);
    Complete();
}

// Tests its pointers because a skip may come before StartGame has checked them.
void GameController::OnComplete() {
    _ended = true;
    if (_inputHandler) _inputHandler->SetEnabled(false);
    if (_hammer) _hammer->Stop();
    Unsubscribe();
}

void GameController::Unsubscribe() {
    // Both the end of a level and OnDestroy come here; the second call finds nothing to remove,
    // and the tokens mean nothing before StartGame has set them.
    if (!_subscribed) return;
    _subscribed = false;
    if (_inputHandler) _inputHandler->Down -= _down;
    if (_mochi) _mochi->ProgressChange -= _progress;
    if (_hand) {
        _hand->HandPunch -= _handPunch;
        _hand->HandReturned -= _handReturned;
        _hand->DamageReceived -= _damage;
    }
    if (_hammer) _hammer->HammerPunch -= _hammerPunch;
}

Engine::Task<> GameController::SkipLevel() {
    // A skipped level ends as a finished one does: no more input, no hammer, no handlers.
    OnComplete();
    co_await BaseGameMode::SkipLevel();
}

}  // namespace Tablewise::Mochi

/*
 * Runs the juicer for a level: it makes the vegetables of the option, then shows, grinds, lifts
 * and swaps them on request. Init has to come first, since it fills the list that SelectItem
 * searches and subscribes to the glass. The steps are coroutines that can overlap, so
 * _currentItem, _selectedType, _isMoved and _isInterrupted together decide what a late step may
 * still do. When the glass reports that it is filled, GlassOnFilled ends the grinding, and Clear
 * undoes the subscriptions.
 */
#include "minigames/kitchen/juicing/juicing_controller.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/runtime/awaitables.h"
#include "engine/scene/resources.h"
#include "engine/tween/tweens.h"
#include "minigames/kitchen/juicing/effects.h"
#include "minigames/kitchen/juicing/glass.h"
#include "minigames/kitchen/juicing/juice_item.h"
#include "shell/services/vibration_manager.h"

namespace Tablewise::Juicing {

using Engine::Ease;

// ---- JuiceItemList ------------------------------------------------------------------------------

JuiceItem* JuiceItemList::Find(JuiceItemType type) const {
    for (const auto& [t, item] : _entries)
        if (t == type) return item;
    return nullptr;
}

bool JuiceItemList::TryAdd(JuiceItemType type, JuiceItem* item) {
    if (Contains(type)) return false;
    _entries.emplace_back(type, item);
    return true;
}

// ---- JuicingController --------------------------------------------------------------------------

void JuicingController::OnCreate() {
    // The pose StopShake returns to. Without a _juicer at this point it stays at zero.
    if (_juicer) _initJuicerRotation = _juicer->LocalEulerAngles();
}

void JuicingController::Init(const JuicingOption& option) {
    _option = option;
    if (_juiceFx && _glass) _juiceFx->SetPlane(_glass->BottomPlane);
    // The flag keeps a repeated Init from subscribing twice, which would run GlassOnFilled twice
    // for one full glass.
    if (_glass && !_listeningGlass) {
        _filledToken = _glass->Filled += [this] { GlassOnFilled().Forget(); };
        _listeningGlass = true;
    }
    for (std::size_t n = 0; n < _option.Data().size(); ++n) {
        const JuicingOption::Model& model = _option.Data()[n];
        Engine::GameObject* go = Engine::Resources::Instantiate(model.JuiceItem, _fillingParent);
        JuiceItem* item = go ? go->GetComponent<JuiceItem>() : nullptr;
        if (!item) {
            AuthoringError(
                Engine::Format("vegetable {0} names \"{1}\", which is no vegetable template; it is left out",
                               n, model.JuiceItem));
            if (go) Engine::DestroyImmediate(go);
            continue;
        }
        // A second record of a type would stand for a vegetable that can never be chosen.
        if (_juiceItems.Contains(item->Type)) {
            AuthoringError(
                Engine::Format("{0} is listed twice in the option; the first is kept", ToString(item->Type)));
            Engine::DestroyImmediate(go);
            continue;
        }
        item->GetTransform()->SetLocalPosition({0, item->InitPositionY, 0});
        item->Init(model.PercentageGlass, model.GrindingTime);
        _juiceItems.TryAdd(item->Type, item);
    }
    // Counts the vegetables kept, not the records, so a record left out above cannot hold
    // IsJuicePrepared back.
    _countJuiceItems = static_cast<int>(_juiceItems.size());
    TurnOn();
}

void JuicingController::TurnOn() {
    if (!_knife) return;
    _knifeTweener.Kill();
    Engine::Vector3 e = _knife->LocalEulerAngles();
    // Incremental loops carry on from where the last one ended, so the knife keeps turning instead
    // of snapping back. Starting from z = 0 it gains 90 degrees every 0.03 seconds, a full turn in
    // 0.12.
    _knifeTweener = Engine::Tweens::LocalRotate(_knife, {e.x, e.y, 90}, 0.03f)
                        .SetLoops(-1, Engine::LoopType::Incremental);
}

void JuicingController::TurnOff() {
    _knifeTweener.Kill();
}

bool JuicingController::GlassIsFull() const {
    return _glass && _glass->IsFill();
}

// True when every vegetable is completed and the glass is still not full. With no vegetables it is
// 0 >= 0, also true, and SelectItem then does nothing.
bool JuicingController::IsJuicePrepared() const {
    if (GlassIsFull()) return false;
    int reached = 0;
    for (const auto& [type, item] : _juiceItems)
        if (item->IsCompleted()) ++reached;
    return reached >= _countJuiceItems;
}

Engine::Task<> JuicingController::SelectItem(JuiceItemType type) {
    if (GlassIsFull() || IsJuicePrepared()) co_return;
    JuiceItem* item = _juiceItems.Find(type);
    if (!item) {
        Engine::Log::Warning(Engine::Format("[JuicingController] Item {0} not found!", ToString(type)));
        co_return;
    }
    if (_currentItem && _currentItem->Type == type) co_return;
    if (_juiceFx) _juiceFx->SetGradient(item->JuiceGradient);
    if (_fruitFx) _fruitFx->SetGradient(item->FruitGradient);
    if (!_currentItem) {
        co_await ShowJuiceItem(type, FirstShowTime);
    } else {
        // The hide has to start before the show: it takes the outgoing vegetable from
        // _currentItem, which ShowJuiceItem overwrites.
        HideJuiceItem(SwitchHideTime).Forget();
        co_await ShowJuiceItem(type, SwitchShowTime);
    }
}

Engine::Task<> JuicingController::ShowJuiceItem(JuiceItemType type, float animationTime) {
    JuiceItem* item = _juiceItems.Find(type);
    _currentItem = item;
    // Until this show has ended nothing may grind or pause, whatever was shown before.
    _selectedType.reset();
    Listen(item);
    co_await item->Show(animationTime);
    // Another vegetable may have been chosen during the await. If Beet replaces Carrot halfway,
    // Carrot's show ends with _currentItem on Beet and must not mark Carrot as selected.
    if (_currentItem == item) _selectedType = type;
}

Engine::Task<> JuicingController::HideJuiceItem(float animationTime) {
    // Kept in a local because _currentItem may name the next vegetable before the hide has ended.
    JuiceItem* item = _currentItem;
    StopShake();
    if (item) item->GrindSequence().Kill();
    if (_glass) _glass->FillingSequence().Kill();
    if (_fruitFx) _fruitFx->Stop();
    if (_juiceFx) _juiceFx->Stop();
    if (!item) co_return;
    Unlisten(item);
    co_await item->Hide(animationTime);
}

void JuicingController::Listen(JuiceItem* item) {
    // One subscription per vegetable, so that showing it again does not double the vibration for
    // each crush.
    for (const auto& entry : _crushedTokens)
        if (entry.first == item) return;
    _crushedTokens.emplace_back(
        item, item->Crushed += [this](float progress) { CurrentItemOnCrushed(progress); });
}

void JuicingController::Unlisten(JuiceItem* item) {
    for (auto it = _crushedTokens.begin(); it != _crushedTokens.end(); ++it) {
        if (it->first != item) continue;
        item->Crushed -= it->second;
        _crushedTokens.erase(it);
        // Leaves at once, because the erase has invalidated the iterator.
        return;
    }
}

void JuicingController::CurrentItemOnCrushed(float) {
    VibrationManager::Vibrate(Vorlane::HapticType::LightImpact, false);
}

bool JuicingController::CanGrind() const {
    // The last test holds back grinding until the show has ended: _selectedType is empty until
    // then, and an empty optional equals no type.
    return !GlassIsFull() && _currentItem && !_currentItem->IsCompletelyCrushed() && !_isInterrupted &&
           _selectedType == _currentItem->Type;
}

Engine::Task<> JuicingController::StartGrinding() {
    if (!CanGrind()) co_return;
    JuiceItem* item = _currentItem;
    _isMoved = true;
    co_await item->MoveDown(MoveTime);
    // No await stands between this and Grind(), so a pause that waits for the flag finds the
    // filling, the shake and the grinding already started and can stop them all.
    _isMoved = false;
    if (_fruitFx) _fruitFx->Play(false);
    if (_juiceFx) _juiceFx->Play(false);
    // The filling gets only the time that is left. With CurrentLength() at 0.25 and a grinding
    // time of 6 the last argument is 0.75 * 6 = 4.5.
    if (_glass)
        _glass->StartFilling(item->BlendingColor1, item->BlendingColor2, item->EmissionColor,
                             (1.0f - item->CurrentLength()) * item->GrindingTime());
    StartShake();
    item->Grind();
}

Engine::Task<> JuicingController::PauseGrinding() {
    if (!CanGrind()) co_return;
    JuiceItem* item = _currentItem;
    // Makes CanGrind false until the vegetable is lifted, so neither a new start nor a second
    // pause gets in between.
    _isInterrupted = true;
    if (_isMoved) {
        Engine::WaitUntil lowered([this] { return !_isMoved; });
        co_await lowered;
    }
    StopShake();
    item->GrindSequence().Kill();
    if (_glass) _glass->FillingSequence().Kill();
    if (_fruitFx) _fruitFx->Pause();
    if (_juiceFx) _juiceFx->Pause();
    co_await item->MoveUp(MoveTime);
    _isInterrupted = false;
}

void JuicingController::StartShake() {
    if (!_juicer) return;
    _shakeSequence.Kill();
    // Only z is driven, to 0.3 degrees and back; x and y keep their present values.
    Engine::Vector3 e = _juicer->LocalEulerAngles();
    _shakeSequence = Engine::Tweens::NewSequence();
    _shakeSequence.Append(Engine::Tweens::LocalRotate(_juicer, {e.x, e.y, 0.3f}, 0.1f).SetEase(Ease::InQuart))
        .SetLoops(-1, Engine::LoopType::Yoyo);
}

void JuicingController::StopShake() {
    _shakeSequence.Kill();
    // Killing the sequence leaves the juicer at whatever tilt it had, so the resting pose is put
    // back by hand.
    if (_juicer) _juicer->SetLocalEulerAngles(_initJuicerRotation);
}

Engine::Task<> JuicingController::GlassOnFilled() {
    StopShake();
    if (_currentItem) _currentItem->GrindSequence().Kill();
    if (_fruitFx) _fruitFx->Stop();
    if (_juiceFx) _juiceFx->Stop();
    HideJuiceItem(_currentItem ? _currentItem->HideTime : 0.0f).Forget();
    // Raised before the overflow is awaited, so listeners hear of the full glass when the overflow
    // begins, not when it ends.
    GlassFull();
    if (_glass) co_await _glass->ShowGlassOverflow();
}

void JuicingController::PlayCompleteAnimation() {
    if (_currentItem) HideJuiceItem(_currentItem->HideTime).Forget();
    _knifeTweener.Kill();
}

// May run twice, once by an explicit call and again from OnDestroy: by then the token list is
// empty and _listeningGlass is false, so nothing is unsubscribed a second time. Each Unlisten
// removes its entry, which is what ends the loop.
void JuicingController::Clear() {
    _shakeSequence.Kill();
    _knifeTweener.Kill();
    while (!_crushedTokens.empty()) Unlisten(_crushedTokens.back().first);
    if (_glass && _listeningGlass) _glass->Filled -= _filledToken;
    _listeningGlass = false;
    GlassFull.Clear();
    if (_fruitFx) _fruitFx->Stop();
    if (_juiceFx) _juiceFx->Stop();
}

void JuicingController::OnDestroy() {
    Clear();
}

}  // namespace Tablewise::Juicing

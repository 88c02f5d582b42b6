/*
 * Sets start delays, colours and collision planes on two groups of three particle systems, then
 * starts or stops each group through its main system. Delays are written before the main system
 * plays, so a first start can wait while a resume begins at once. A system that was not assigned
 * is skipped and the rest of its group still works.
 */
#include "minigames/kitchen/juicing/effects.h"

#include "engine/render/particle_system.h"

namespace Tablewise::Juicing {

namespace {

void SetDelay(Engine::ParticleSystem* system, float delay) {
    if (system) system->Main().startDelay.SetMultiplier(delay);
}

void SetStartColor(Engine::ParticleSystem* system, const Engine::MinMaxGradient& color) {
    if (system) system->Main().startColor = color;
}

}  // namespace

// ---- FruitFx ------------------------------------------------------------------------------------

void FruitFx::OnCreate() {
    // Keep the delays the systems were set up with, because Play(false) and Resume overwrite them
    // with 0. A missing system leaves the field's default.
    if (_fruitFx) _fruitFxDelay = _fruitFx->Main().startDelay.Multiplier();
    if (_fx1) _fx1Delay = _fx1->Main().startDelay.Multiplier();
    if (_fx2) _fx2Delay = _fx2->Main().startDelay.Multiplier();
}

void FruitFx::Play(bool isDelay) {
    SetDelay(_fruitFx, isDelay ? _fruitFxDelay : 0.0f);
    SetDelay(_fx1, isDelay ? _fx1Delay : 0.0f);
    SetDelay(_fx2, isDelay ? _fx2Delay : 0.0f);
    if (_fruitFx) _fruitFx->Play();
}

void FruitFx::Pause() {
    if (_fruitFx) _fruitFx->Stop();
}

// Zero delays make the pulp appear at once when grinding goes on. The fields keep the old values,
// so a later Play(true) can put them back.
void FruitFx::Resume() {
    SetDelay(_fruitFx, 0);
    SetDelay(_fx1, 0);
    SetDelay(_fx2, 0);
    if (_fruitFx) _fruitFx->Play();
}

void FruitFx::Stop() {
    if (_fruitFx) _fruitFx->Stop();
}

void FruitFx::SetColor(Engine::Color color) {
    for (auto* system : {_fruitFx, _fx1, _fx2}) SetStartColor(system, Engine::MinMaxGradient(color));
}

void FruitFx::SetGradient(const Engine::Gradient& gradient) {
    for (auto* system : {_fruitFx, _fx1, _fx2}) SetStartColor(system, Engine::MinMaxGradient(gradient));
}

// ---- JuiceFx ------------------------------------------------------------------------------------

void JuiceFx::Play(bool isDelay) {
    // These delays come straight from the fields; nothing is read back from the systems as FruitFx
    // does.
    SetDelay(_juice, isDelay ? JuiceDelay : 0.0f);
    SetDelay(_topFx, isDelay ? TopFxDelay : 0.0f);
    SetDelay(_bottomFx, isDelay ? BottomFxDelay : 0.0f);
    if (_juice) _juice->Play();
}

void JuiceFx::Pause() {
    if (_juice) _juice->Stop();
}

void JuiceFx::Resume() {
    SetDelay(_juice, 0);
    SetDelay(_topFx, 0);
    SetDelay(_bottomFx, 0);
    if (_juice) _juice->Play();
}

void JuiceFx::Stop() {
    if (_juice) _juice->Stop();
}

void JuiceFx::SetColor(Engine::Color color) {
    for (auto* system : {_juice, _topFx, _bottomFx}) SetStartColor(system, Engine::MinMaxGradient(color));
}

void JuiceFx::SetGradient(const Engine::Gradient& gradient) {
    for (auto* system : {_juice, _topFx, _bottomFx}) SetStartColor(system, Engine::MinMaxGradient(gradient));
}

void JuiceFx::SetPlane(Engine::Transform* plane) {
    for (auto* system : {_juice, _topFx, _bottomFx})
        if (system) system->Collision().SetPlane(0, plane);
}

}  // namespace Tablewise::Juicing

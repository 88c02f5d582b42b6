#pragma once
// The pulp and juice particles thrown while a vegetable is ground. Each effect plays and stops its
// main system, which carries the other two as children.
#include "engine/core/game_object.h"
#include "engine/render/gradient.h"

namespace Engine {
class ParticleSystem;
}

namespace Tablewise::Juicing {

class FruitFx : public Engine::Behaviour {
public:
    void OnCreate() override;
    void Play(bool isDelay);
    void Pause();
    void Resume();
    void Stop();
    void SetColor(Engine::Color color);
    void SetGradient(const Engine::Gradient& gradient);

    Engine::ParticleSystem* _fruitFx = nullptr;
    Engine::ParticleSystem* _fx1 = nullptr;
    Engine::ParticleSystem* _fx2 = nullptr;
    float _fruitFxDelay = 0.4f;
    float _fx1Delay = 0.35f;
    float _fx2Delay = 1.0f;
};

class JuiceFx : public Engine::Behaviour {
public:
    void Play(bool isDelay);
    void Pause();
    void Resume();
    void Stop();
    void SetColor(Engine::Color color);
    void SetGradient(const Engine::Gradient& gradient);
    // Collision plane 0 of all three systems.
    void SetPlane(Engine::Transform* plane);

    Engine::ParticleSystem* _juice = nullptr;
    Engine::ParticleSystem* _topFx = nullptr;
    Engine::ParticleSystem* _bottomFx = nullptr;
    float JuiceDelay = 0.4f;
    float TopFxDelay = 0.35f;
    float BottomFxDelay = 1.0f;
};

}  // namespace Tablewise::Juicing

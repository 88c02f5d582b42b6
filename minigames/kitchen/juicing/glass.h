#pragma once
// The glass under the juicer: its liquid is drawn from the material's "_TopPoint" (height) and
// "_Color", "_Color2", "_CutoffColor" (body and top colours); a fill runs to the full mark in the time
// the vegetable being ground has left, and a full glass overflows down its outside ("_BottomMask").
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/runtime/task.h"
#include "engine/tween/tween.h"

namespace Engine {
class Material;
class MeshRenderer;
class ParticleSystem;
}  // namespace Engine

namespace Tablewise::Juicing {

class Glass : public Engine::Behaviour {
public:
    static constexpr float WaveSpeed = 0.01f;
    static constexpr float VolumeWaterWave = 0.1f;
    static int TopPoint();
    static int Color();
    static int Color2();
    static int CutoffColor();
    static int BottomMask();
    static int Speed();

    Engine::Event<> Filled;

    // 0 empty, 1 full. A read of at least a tenth sets the liquid's "_Speed" to WaveSpeed.
    float FillPercentage();
    void StartFilling(Engine::Color color1, Engine::Color color2, Engine::Color topColor, float grindingTime);
    void StopFilling();
    Engine::Task<> ShowGlassOverflow();
    bool IsFill() const { return _isFill; }
    Engine::Sequence& FillingSequence() { return _fillingSequence; }
    Engine::Material* GlassMaterial() const { return _glassMaterial; }
    Engine::Material* PouringMaterial() const { return _pouringMaterial; }

    void OnCreate() override;
    void OnDestroy() override;

    // Designer fields.
    Engine::MeshRenderer* _segment = nullptr;
    float MinLiquidVolume = -0.85f;
    float MaxLiquidVolume = 0.18f;
    float MinVolumePosition = -1.15f;
    Engine::ParticleSystem* _fxPuddles = nullptr;
    Engine::MeshRenderer* _pouring = nullptr;
    Engine::Transform* BottomPlane = nullptr;

private:
    void Reset();

    Engine::Material* _glassMaterial = nullptr;
    Engine::Material* _pouringMaterial = nullptr;
    Engine::Sequence _fillingSequence;
    bool _isFill = false;
};

}  // namespace Tablewise::Juicing

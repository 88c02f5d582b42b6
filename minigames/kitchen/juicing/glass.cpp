/*
 * Animates the liquid and its overflow by tweening shader properties on two materials. The y of
 * "_TopPoint" is the one record of how full the glass is: FillPercentage reads it back,
 * StartFilling tweens it up from where it stands and StopFilling leaves it there. That is why a
 * fill can be broken off and taken up again with another vegetable's colours. Filled is raised
 * when a fill reaches the top, while ShowGlassOverflow is a separate step for the caller to await.
 */
#include "minigames/kitchen/juicing/glass.h"

#include <cmath>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/runtime/awaitables.h"
#include "engine/tween/render_tweens.h"
#include "engine/tween/tweens.h"

namespace Tablewise::Juicing {

using Engine::Vector4;

// The id is looked up by name on the first call and kept, as in the five functions below.
int Glass::TopPoint() {
    static const int id = Engine::Shader::PropertyId("_TopPoint");
    return id;
}
int Glass::Color() {
    static const int id = Engine::Shader::PropertyId("_Color");
    return id;
}
int Glass::Color2() {
    static const int id = Engine::Shader::PropertyId("_Color2");
    return id;
}
int Glass::CutoffColor() {
    static const int id = Engine::Shader::PropertyId("_CutoffColor");
    return id;
}
int Glass::BottomMask() {
    static const int id = Engine::Shader::PropertyId("_BottomMask");
    return id;
}
int Glass::Speed() {
    static const int id = Engine::Shader::PropertyId("_Speed");
    return id;
}

void Glass::OnCreate() {
    _glassMaterial = _segment ? _segment->GetMaterial() : nullptr;
    _pouringMaterial = _pouring ? _pouring->GetMaterial() : nullptr;
    // The pour starts with its mask at 1, and ShowGlassOverflow runs it down to 0.
    if (_pouringMaterial) _pouringMaterial->SetFloat(BottomMask(), 1.0f);
    Reset();
}

void Glass::Reset() {
    // Stop the fill first, or its next update would overwrite the values set here.
    _fillingSequence.Kill();
    if (_glassMaterial) _glassMaterial->SetVector(TopPoint(), Vector4(0, MinLiquidVolume, 0, 0));
    if (BottomPlane) {
        Engine::Vector3 p = BottomPlane->LocalPosition();
        BottomPlane->SetLocalPosition({p.x, p.y, MinVolumePosition});
    }
}

float Glass::FillPercentage() {
    if (!_glassMaterial) return 0;
    float top = _glassMaterial->GetVector(TopPoint()).y;
    // Both differences are negative, so the fill comes out positive. With the default marks -0.85
    // and 0.18, a top at -0.335 gives -0.515 / -1.03 = 0.5.
    float fill = (MinLiquidVolume - top) / (MinLiquidVolume - MaxLiquidVolume);
    if (fill >= VolumeWaterWave) _glassMaterial->SetFloat(Speed(), WaveSpeed);
    return fill;
}

void Glass::StartFilling(Engine::Color color1, Engine::Color color2, Engine::Color topColor,
                         float grindingTime) {
    if (!_glassMaterial) return;
    Engine::Material* material = _glassMaterial;
    // An empty glass takes the new colours at once, since there is no liquid to blend with.
    // Otherwise the tweens below blend from the present colours over the whole fill.
    if (std::fabs(FillPercentage()) < 1e-6f) {
        material->SetColor(Color(), color1);
        material->SetColor(Color2(), color2);
        material->SetColor(CutoffColor(), topColor);
    }
    _fillingSequence.Kill();
    // The target is the full mark from any starting height, so grindingTime sets the speed: a
    // half-full glass spends all of it on the remaining half.
    auto top = Engine::Tweens::To([material] { return material->GetVector(TopPoint()); },
                                  [material](Vector4 v) { material->SetVector(TopPoint(), v); },
                                  Vector4(0, MaxLiquidVolume, 0, 0), grindingTime)
                   .SetTarget(this);
    _fillingSequence = Engine::Tweens::NewSequence();
    _fillingSequence.Append(top);
    if (BottomPlane)
        _fillingSequence.Join(Engine::Tweens::LocalMoveZ(BottomPlane, MinVolumePosition + 1, grindingTime));
    _fillingSequence.Join(Engine::Tweens::ColorTo(material, color1, Color(), grindingTime))
        .Join(Engine::Tweens::ColorTo(material, color2, Color2(), grindingTime))
        .Join(Engine::Tweens::ColorTo(material, topColor, CutoffColor(), grindingTime))
        .OnComplete([this] {
            // With the top at MaxLiquidVolume the two differences in FillPercentage are equal,
            // which gives exactly 1.
            if (FillPercentage() >= 1.0f) {
                Filled();
                _isFill = true;
            }
        });
}

void Glass::StopFilling() {
    _fillingSequence.Kill();
}

Engine::Task<> Glass::ShowGlassOverflow() {
    // Colours are read now, after any blending, so the spill matches the liquid in the glass.
    // Without a glass material it is white.
    Engine::Color c1 = _glassMaterial ? _glassMaterial->GetColor(Color()) : Engine::Color::White();
    Engine::Color c2 = _glassMaterial ? _glassMaterial->GetColor(Color2()) : Engine::Color::White();
    if (_fxPuddles) _fxPuddles->Main().startColor = Engine::MinMaxGradient(c2);
    if (_pouringMaterial) {
        _pouringMaterial->SetColor(Color(), c1);
        _pouringMaterial->SetColor(Color2(), c2);
    }
    if (_fxPuddles) _fxPuddles->Play();
    if (_pouringMaterial) {
        Engine::Material* pouring = _pouringMaterial;
        Engine::Sequence sequence = Engine::Tweens::NewSequence();
        sequence.Append(Engine::Tweens::To([pouring] { return pouring->GetFloat(BottomMask()); },
                                           [pouring](float v) { pouring->SetFloat(BottomMask(), v); }, 0.0f,
                                           0.35f)
                            .SetTarget(this));
        co_await sequence;
    }
    // The pour's 0.35 and this 1.15 make 1.5 in all; without a pouring material only this wait
    // remains.
    co_await Engine::Delay(1.15);
}

void Glass::OnDestroy() {
    // The tween's callbacks hold this object and its material, so they must not outlive it.
    _fillingSequence.Kill();
    if (_fxPuddles) _fxPuddles->Stop();
}

}  // namespace Tablewise::Juicing

/*
 * Measures a smoothed frame time and shows its inverse as text on a canvas that outranks ordinary
 * ones by sorting order. OnCreate builds the canvas and label, OnStart and OnUpdate keep the font
 * size and rectangle in step with the screen, and OnLateUpdate writes the number after the frame's
 * time was blended in. One shared reference, Kept, names the current meter; Instance fills it on
 * demand and OnDestroy empties it.
 */
#include "shell/services/fps_meter.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/render/canvas.h"
#include "engine/render/label.h"
#include "engine/runtime/time.h"
#include "engine/scene/scene_manager.h"
#include "shell/services/debug_tools.h"

namespace Tablewise {

namespace {
constexpr int kOverlayOrder = 32000;
// The holder is allocated once and never freed, so it can still be used by a meter destroyed late
// in shutdown.
Engine::Ref<FPSMeter>& Kept() {
    static auto* kept = new Engine::Ref<FPSMeter>();
    return *kept;
}
}  // namespace

FPSMeter* FPSMeter::Instance() {
    if (auto& kept = Kept(); kept) return kept.Get();
    if (!DebugTools::Enabled()) return nullptr;
    auto* go = Engine::GameObject::Create(ObjectName);
    Engine::SceneManager::KeepAcrossLoads(go);
    auto* meter = go->AddComponent<FPSMeter>();
    Kept() = Engine::Ref<FPSMeter>(meter);
    return meter;
}

// Goes through Instance, so merely asking creates the meter when the tools are on and none exists.
bool FPSMeter::Show() {
    FPSMeter* meter = Instance();
    return meter && meter->_show;
}

void FPSMeter::SetShow(bool show) {
    if (FPSMeter* meter = Instance()) meter->_show = show;
}

void FPSMeter::OnCreate() {
    if (!DebugTools::Enabled()) {
        SetEnabled(false);
        return;
    }
    // A meter placed in a scene registers itself here, so Instance finds it and makes no second
    // one. A meter already kept is not replaced.
    if (!Kept()) Kept() = Engine::Ref<FPSMeter>(this);
    // Three per cent of the screen height in whole pixels: 2340 gives 7020 / 100 = 70.
    _fontSize = Engine::Screen::Height() * 3 / 100;
    auto* canvasObject = Engine::GameObject::Create("FPSMeterCanvas", GetTransform());
    canvasObject->AddComponent<Engine::Canvas>()->SetSortingOrder(kOverlayOrder);
    auto* labelObject = Engine::GameObject::Create("Label", canvasObject->GetTransform());
    auto* rect = labelObject->AddComponent<Engine::RectTransform>();
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetPivot({0, 1});
    auto* label = labelObject->AddComponent<Engine::Label>();
    label->SetAlignment(Engine::TextAlignment::UpperLeft);
    label->SetColor(_fontColor);
    label->SetFontSize(_fontSize);
    // The overlay must not catch touches meant for what lies beneath it.
    label->SetRaycastTarget(false);
    label->SetEnabled(false);
    _canvasObject = Engine::Ref<Engine::GameObject>(canvasObject);
    _labelRect = Engine::Ref<Engine::RectTransform>(rect);
    _label = Engine::Ref<Engine::Label>(label);
}

void FPSMeter::OnStart() {
    _screenHeight = Engine::Screen::Height();
    _rect = Engine::Rect(30, 20, static_cast<float>(Engine::Screen::Width()), static_cast<float>(_screenHeight * 2 / 100));
    ApplyRect();
}

void FPSMeter::OnUpdate() {
    if (Engine::Input::TouchCount() == 5) {
        for (int i = 0; i < 5; ++i) {
            if (Engine::Input::Touch(i).phase != Engine::TouchPhase::Ended) break;
            _show = !_show;
        }
    }
    if (!_show) return;
    // Each frame moves the average a tenth of the way to the new frame time. From 0, frames of
    // 0.02 s give 0.002, then 0.0038, and approach 0.02, so the displayed rate starts high and
    // settles at about 50. Unscaled time keeps a slowed or paused game clock out of the figure.
    _deltaTime += (Engine::Time::UnscaledDeltaTime() - _deltaTime) * 0.1f;
    int height = Engine::Screen::Height();
    if (height != _screenHeight) {
        _screenHeight = height;
        _fontSize = height * 3 / 100;
        if (_label) _label->SetFontSize(_fontSize);
        _rect = Engine::Rect(10, 10, static_cast<float>(Engine::Screen::Width()), static_cast<float>(height * 2 / 100));
        ApplyRect();
    }
}

// Stands in for the immediate-mode pass: the label shows the smoothed rate while the overlay is on.
void FPSMeter::OnLateUpdate() {
    if (!_label) return;
    _label->SetEnabled(_show);
    if (!_show) return;
    // The guard avoids dividing by zero before any time has been blended in. The text is rounded
    // down, so 59.9 shows as 59.
    _fps = _deltaTime > 0 ? 1.0f / _deltaTime : 0.0f;
    _label->SetText(std::to_string(static_cast<int>(std::floor(_fps))));
}

void FPSMeter::OnDestroy() {
    // Only the kept meter clears the reference; destroying another copy leaves it in place.
    if (Kept().Get() == this) Kept() = Engine::Ref<FPSMeter>();
}

void FPSMeter::ApplyRect() {
    if (!_labelRect) return;
    // The rectangle counts y downwards while the canvas counts it upwards, hence the sign: a y of
    // 20 becomes -20 from the top edge.
    _labelRect->SetAnchoredPosition({_rect.x, -_rect.y});
    _labelRect->SetSizeDelta({_rect.width, _rect.height});
}

}  // namespace Tablewise

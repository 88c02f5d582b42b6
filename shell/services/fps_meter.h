#pragma once
// The frame-rate overlay, a debugging aid: the whole frames per second in the upper left corner, drawn
// with the engine's canvas text. Lifting five fingers at once shows or hides it. It exists only while
// the debug tools are enabled (DebugTools): otherwise Instance() makes none and a scene's copy switches
// itself off.
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Engine {
class Label;
class RectTransform;
}  // namespace Engine

namespace Tablewise {

class FPSMeter : public Engine::Behaviour {
public:
    static constexpr const char* ObjectName = "[Singleton]FPSMeter";

    explicit FPSMeter(Engine::Color fontColor = {1, 0, 0, 1}) : _fontColor(fontColor) {}

    // Makes the one meter (kept across scene loads) when none exists; null while the tools are off.
    static FPSMeter* Instance();
    static bool Show();
    static void SetShow(bool show);

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

    bool IsShown() const { return _show; }
    float Fps() const { return _fps; }
    int FontSize() const { return _fontSize; }
    // The label's rectangle in screen pixels from the upper left corner.
    Engine::Rect LabelRect() const { return _rect; }
    Engine::Label* Label() const { return _label.Get(); }

private:
    void ApplyRect();

    Engine::Color _fontColor;
    bool _show = false;
    float _deltaTime = 0;
    int _fontSize = 0;
    int _screenHeight = 0;
    float _fps = 0;
    Engine::Rect _rect;
    Engine::Ref<Engine::Label> _label;
    Engine::Ref<Engine::RectTransform> _labelRect;
    Engine::Ref<Engine::GameObject> _canvasObject;
};

}  // namespace Tablewise

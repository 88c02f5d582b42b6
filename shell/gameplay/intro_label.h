#pragma once
// The label that shows a mode's intro text at the start of a level: it fades in, swells a little,
// and fades out again (2.5 s in all).
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "ui/element.h"
#include "ui/recycler/recycler.h"

namespace Vorlane::UI {
class CameraAnchor;
class Text;
}  // namespace Vorlane::UI

namespace Tablewise {

class IntroLabel : public Vorlane::UI::Element, public Vorlane::UI::IReleasable {
public:
    static constexpr float kDuration = 2.5f;

    explicit IntroLabel(Vorlane::UI::Text* text = nullptr) : _text(text) {}

    // Starts the label's sequence with `value` and hands it back.
    Engine::Sequence Show(const std::string& value);
    void Hide();
    void OnReleased() override;

    Vorlane::UI::Text* Text() const { return _text.Get(); }
    // The camera anchor on the label's object, looked up on first use.
    Vorlane::UI::CameraAnchor* CameraAnchor();

private:
    Engine::Ref<Vorlane::UI::Text> _text;
    Engine::Sequence _sequence;
    Engine::Ref<Vorlane::UI::CameraAnchor> _cameraAnchor;
    bool _anchorLooked = false;
};

}  // namespace Tablewise

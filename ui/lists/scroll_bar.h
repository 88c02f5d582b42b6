#pragma once
// A scroll bar for the list view on its parent object: its value is the list's normalised position,
// so dragging the handle scrolls the list and scrolling the list moves the handle. It shows only while
// the content is longer than the bar.
#include "ui/controls/slider.h"

namespace Vorlane::UI {

class ListView;

class ScrollBar : public BaseSlider, public IParentControlDetectionBlocker {
public:
    explicit ScrollBar(Direction type = Direction::Vertical) : BaseSlider(type) {}

    // The box collider's size.
    Engine::Vector2 Size() override;
    // The bar's size less the handle's.
    Engine::Vector2 ActiveSize() override;

    ListView* GetListView() const { return _listView.Get(); }

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

protected:
    // Clamped to 0..1; with a handle it places it and scrolls the list.
    float ValueOnChange(float value) override;

private:
    void OnListChanged();
    void PlaceHandle(float value);

    Engine::Ref<ListView> _listView;
    Engine::EventToken _changedToken = 0;
    float _oldNormalisedPosition = 0;
};

}  // namespace Vorlane::UI

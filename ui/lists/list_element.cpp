/*
 * Gives list elements their layout size: measured bounds, or a fixed size of 2 at scale 1.5 as 3.
 */
#include "ui/lists/list_element.h"

#include "ui/lists/list_view.h"

namespace Vorlane::UI {

Engine::Vector2 ListElement::Size() {
    if (_useAutoSize) return Element::Size();
    Engine::Vector3 scale = GetTransform()->LocalScale();
    return {_size.x * scale.x, _size.y * scale.y};
}

void ListElement::SetListView(ListView* list) {
    _listView = list;
}

}  // namespace Vorlane::UI

#pragma once
// Pointer messages on colliders (phase 4). Each frame the pointer's screen point is cast through the
// cameras, highest depth first (cameras that draw into a texture, or whose rectangle does not hold
// the point, are passed over), against the 3D and 2D colliders on the layers of the camera's culling
// mask, less layer 2. The nearest collider of the first camera that finds one is under the pointer.
//
// A component that derives from PointerListener (as well as from Behaviour or Component) gets the
// messages of the colliders on its own object, enabled or not:
//  - entered / exited: the collider under the pointer changed;
//  - pressed: the pointer went down over it;
//  - dragged: every frame the pointer stays held after a press on it (the frame of the press
//    included), wherever the pointer is;
//  - released: the pointer went up after a press on it, wherever the pointer is, even if the collider
//    was disabled since;
//  - tapped: right after released, when the pointer went up over that same collider.
#include "engine/core/game_object.h"

namespace Engine {

class PointerListener {
public:
    virtual ~PointerListener() = default;
    virtual void OnPointerPressed() {}
    virtual void OnPointerDragged() {}
    virtual void OnPointerReleased() {}
    virtual void OnPointerTapped() {}
    virtual void OnPointerEntered() {}
    virtual void OnPointerExited() {}
};

class PointerMessages {
public:
    // The collider (3D or 2D) under the pointer after this frame's pass, and the one that got the
    // press still held; null when none.
    static Component* Hovered();
    static Component* Pressed();
    // Casts the pointer as the pass does, without sending anything.
    static Component* ColliderUnder(Vector2 screenPoint);
    // The pass of phase 4: casts the sampled pointer and sends the messages.
    static void Run();
};

}  // namespace Engine

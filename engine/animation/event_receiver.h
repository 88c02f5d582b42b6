#pragma once
// Handlers by name, kept on an object for its components. Animators deliver their animation events to
// the receiver of their own object; timeline players deliver their signals to the receiver of the
// object they are bound to. A handler is dropped when the component that registered it goes.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace Engine {

// What an animation event or a timeline signal carries.
struct AnimationEvent {
    std::string name;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
    // Normalised time in the state (animators) or seconds into the timeline (signals).
    float time = 0;
    // Full-path hash of the state that raised it (animators), 0 for signals.
    int stateHash = 0;
};

class EventReceiver final : public Component {
public:
    using Handler = std::function<void(const AnimationEvent&)>;

    // The object's receiver, added on first use.
    static EventReceiver& Of(GameObject* go);
    // Registers on the owner's own object: the usual way for a component to take its events.
    static void Listen(Component* owner, const std::string& name, Handler handler);
    static void Listen(Component* owner, const std::string& name, std::function<void()> handler);

    // Handlers are called in the order they were registered; several may share a name.
    void Register(const std::string& name, Component* owner, Handler handler);
    void Unregister(const std::string& name, const Component* owner);
    void UnregisterAll(const Component* owner);
    // A live handler is registered under the name.
    bool Has(const std::string& name) const;
    // Calls the live handlers of the event's name; false when there was none. A throwing handler is
    // logged and the others still run.
    bool Deliver(const AnimationEvent& event);

private:
    struct Entry {
        std::string name;
        Ref<Component> owner;
        Handler handler;
    };
    std::vector<Entry> _entries;
};

}  // namespace Engine

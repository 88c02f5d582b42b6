/*
 * Keeps a list of named handlers on a game object and calls those registered under an incoming
 * event's name. Listen creates the receiver on first use, then Register appends an entry. Owners
 * need not unregister before they go: Deliver drops entries whose owner has died, while entries
 * registered without an owner stay until removed.
 */
#include "engine/animation/event_receiver.h"

#include <algorithm>
#include <memory>

#include "engine/core/log.h"

namespace Engine {

EventReceiver& EventReceiver::Of(GameObject* go) {
    if (auto* r = go->GetComponent<EventReceiver>()) return *r;
    return *go->AddComponent<EventReceiver>();
}

void EventReceiver::Listen(Component* owner, const std::string& name, Handler handler) {
    Of(owner->GetGameObject()).Register(name, owner, std::move(handler));
}

void EventReceiver::Listen(Component* owner, const std::string& name, std::function<void()> handler) {
    Listen(owner, name, Handler([h = std::move(handler)](const AnimationEvent&) { h(); }));
}

void EventReceiver::Register(const std::string& name, Component* owner, Handler handler) {
    _entries.push_back({name, Ref<Component>(owner), std::move(handler)});
}

void EventReceiver::Unregister(const std::string& name, const Component* owner) {
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [&](const Entry& e) { return e.name == name && e.owner.Get() == owner; }),
                   _entries.end());
}

void EventReceiver::UnregisterAll(const Component* owner) {
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [&](const Entry& e) { return e.owner.Get() == owner; }),
                   _entries.end());
}

// Entries of dead owners can remain in the list until the next Deliver, so they are not counted.
bool EventReceiver::Has(const std::string& name) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) {
        return e.name == name && (e.owner.IsAlive() || !e.owner.WasSet());
    });
}

bool EventReceiver::Deliver(const AnimationEvent& event) {
    // Handlers gone with their owners are dropped first; a handler may register or unregister others.
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [](const Entry& e) { return e.owner.WasSet() && !e.owner.IsAlive(); }),
                   _entries.end());
    // Handlers are copied out, so one that registers or unregisters others does not disturb the
    // loop; its change counts from the next delivery.
    std::vector<std::pair<Ref<Component>, std::shared_ptr<Handler>>> calls;
    for (auto& e : _entries)
        if (e.name == event.name) calls.emplace_back(e.owner, std::make_shared<Handler>(e.handler));
    Ref<EventReceiver> self(this);
    for (auto& [owner, handler] : calls) {
        // An earlier handler of this same event may have destroyed the owner.
        if (owner.WasSet() && !owner.IsAlive()) continue;
        try {
            (*handler)(event);
        } catch (...) {
            Log::Exception(std::current_exception(), owner.Get(), "animation event " + event.name);
        }
        // The handler may have destroyed this receiver. The list of calls is local, so the return
        // below touches no member.
        if (!self) break;
    }
    return !calls.empty();
}

}  // namespace Engine

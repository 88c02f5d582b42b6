#pragma once
// Multicast events: handlers are called in subscription order over a snapshot, so a handler may
// subscribe or unsubscribe others while the event is being raised.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/log.h"

namespace Engine {

using EventToken = std::uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    EventToken Subscribe(Handler handler) {
        EventToken token = ++_nextToken;
        auto next = std::make_shared<List>(_handlers ? *_handlers : List{});
        next->push_back({token, std::make_shared<Handler>(std::move(handler))});
        _handlers = std::move(next);
        return token;
    }
    EventToken operator+=(Handler handler) { return Subscribe(std::move(handler)); }

    bool Unsubscribe(EventToken token) {
        if (!_handlers) return false;
        auto next = std::make_shared<List>();
        bool found = false;
        for (auto& entry : *_handlers) {
            if (!found && entry.first == token) {
                found = true;
                continue;
            }
            next->push_back(entry);
        }
        if (found) _handlers = std::move(next);
        return found;
    }
    void operator-=(EventToken token) { Unsubscribe(token); }

    void Clear() { _handlers.reset(); }
    bool Empty() const { return !_handlers || _handlers->empty(); }
    size_t Count() const { return _handlers ? _handlers->size() : 0; }

    void Invoke(Args... args) const {
        auto snapshot = _handlers;  // handlers added or removed during the call take effect next time
        if (!snapshot) return;
        for (auto& entry : *snapshot) (*entry.second)(args...);
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

    // For one-shot notifications: the handlers are taken and cleared first, so a handler may add a
    // new one-shot for the next time.
    void InvokeOnce(Args... args) {
        auto snapshot = std::move(_handlers);
        _handlers.reset();
        if (!snapshot) return;
        for (auto& entry : *snapshot) (*entry.second)(args...);
    }

    // How the engine raises its events: a handler that throws is logged and the others still run,
    // so one bad handler never stops the operation that raised the event.
    void Raise(Args... args) const {
        auto snapshot = _handlers;
        if (!snapshot) return;
        for (auto& entry : *snapshot) Guarded(*entry.second, args...);
    }
    void RaiseOnce(Args... args) {
        auto snapshot = std::move(_handlers);
        _handlers.reset();
        if (!snapshot) return;
        for (auto& entry : *snapshot) Guarded(*entry.second, args...);
    }

private:
    static void Guarded(const Handler& handler, Args&... args) {
        try {
            handler(args...);
        } catch (...) {
            Log::Exception(std::current_exception(), nullptr, "event handler");
        }
    }
    using List = std::vector<std::pair<EventToken, std::shared_ptr<Handler>>>;
    std::shared_ptr<const List> _handlers;
    EventToken _nextToken = 0;
};

// A static event of an engine system whose handlers live in the engine context, so that a fresh
// engine starts with none. Reads like an Event; `Tag` tells two events of the same arguments apart.
template <class Tag, class... Args>
class ContextEvent {
public:
    using Handler = typename Event<Args...>::Handler;
    EventToken Subscribe(Handler handler) { return Get().Subscribe(std::move(handler)); }
    EventToken operator+=(Handler handler) { return Get().Subscribe(std::move(handler)); }
    bool Unsubscribe(EventToken token) { return Get().Unsubscribe(token); }
    void operator-=(EventToken token) { Get().Unsubscribe(token); }
    void Clear() { Get().Clear(); }
    bool Empty() const { return Get().Empty(); }
    size_t Count() const { return Get().Count(); }
    void Invoke(Args... args) const { Get().Invoke(std::forward<Args>(args)...); }
    void operator()(Args... args) const { Get().Invoke(std::forward<Args>(args)...); }
    void InvokeOnce(Args... args) { Get().InvokeOnce(std::forward<Args>(args)...); }
    void Raise(Args... args) const { Get().Raise(std::forward<Args>(args)...); }
    void RaiseOnce(Args... args) { Get().RaiseOnce(std::forward<Args>(args)...); }

private:
    struct Held {
        Event<Args...> event;
    };
    static Event<Args...>& Get() { return Context::Get<Held>().event; }
};

}  // namespace Engine

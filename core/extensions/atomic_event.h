/*
 * The subscriber list hangs off one atomic shared pointer, where null and an empty list both mean
 * no handlers. Subscribing and unsubscribing copy the list, edit the copy and publish it, retrying
 * if another thread published first. Raising reads the pointer once, so no lock of this class is
 * held while handlers run.
 */
#pragma once
// A multicast event whose subscription list may be changed from any thread: each change swaps in a new
// immutable list with a compare-and-swap loop, and raising it calls a snapshot in subscription order.
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/event.h"

namespace Vorlane {

template <class... Args>
class AtomicEvent {
public:
    using Handler = std::function<void(Args...)>;

    Engine::EventToken Subscribe(Handler handler) {
        // fetch_add returns the old value, so the first token is 1. Relaxed order is enough
        // because only uniqueness matters here; the exchange on _handlers publishes the entry.
        Engine::EventToken token = _nextToken.fetch_add(1, std::memory_order_relaxed) + 1;
        auto entry = std::make_pair(token, std::make_shared<const Handler>(std::move(handler)));
        std::shared_ptr<const List> current = _handlers.load();
        for (;;) {
            // A failed exchange reloads current, so each retry copies the latest list and loses no
            // concurrent change.
            auto next = std::make_shared<List>(current ? *current : List{});
            // The entry holds a shared pointer, so copying the list never copies the handler
            // itself.
            next->push_back(entry);
            if (_handlers.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) break;
        }
        return token;
    }
    Engine::EventToken operator+=(Handler handler) { return Subscribe(std::move(handler)); }

    bool Unsubscribe(Engine::EventToken token) {
        std::shared_ptr<const List> current = _handlers.load();
        for (;;) {
            if (!current) return false;
            auto next = std::make_shared<List>();
            bool found = false;
            for (auto& entry : *current) {
                if (!found && entry.first == token) {
                    found = true;
                    continue;
                }
                next->push_back(entry);
            }
            if (!found) return false;
            if (_handlers.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
                return true;
        }
    }
    void operator-=(Engine::EventToken token) { Unsubscribe(token); }

    void Clear() { _handlers.store(nullptr); }
    bool Empty() const { return Count() == 0; }
    size_t Count() const {
        auto snapshot = _handlers.load();
        return snapshot ? snapshot->size() : 0;
    }

    void Invoke(Args... args) const {
        // The snapshot keeps its handlers alive: one removed during the raise is still called, and
        // one added waits for the next raise.
        auto snapshot = _handlers.load();
        if (!snapshot) return;
        // The arguments are passed as named values, not forwarded, because a handler that moved
        // from one would spoil it for the next.
        for (auto& entry : *snapshot) (*entry.second)(args...);
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

private:
    using List = std::vector<std::pair<Engine::EventToken, std::shared_ptr<const Handler>>>;
    std::atomic<std::shared_ptr<const List>> _handlers;
    std::atomic<Engine::EventToken> _nextToken{0};
};

}  // namespace Vorlane

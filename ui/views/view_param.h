#pragma once
// The bag of values and actions a view is opened with.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/core/object.h"

namespace Vorlane::UI {

// An optional action. One given an owner is skipped once the owner has been destroyed, so a bag kept
// by a view never calls into a dead object.
class ViewAction {
public:
    ViewAction() = default;
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&> &&
                                                !std::is_same_v<std::decay_t<F>, ViewAction>>>
    ViewAction(F action) : _action(std::move(action)) {}
    ViewAction(const Engine::Object* owner, std::function<void()> action)
        : _action(std::move(action)), _owner(owner ? owner->Life() : nullptr), _bound(owner != nullptr) {}

    explicit operator bool() const { return static_cast<bool>(_action); }
    void operator()() const {
        if (!_action) return;
        if (_bound && (!_owner || !_owner->alive)) return;
        _action();
    }

private:
    std::function<void()> _action;
    std::shared_ptr<Engine::LifeBlock> _owner;
    bool _bound = false;
};

class KeyNotFoundException : public std::out_of_range {
public:
    explicit KeyNotFoundException(const std::string& key)
        : std::out_of_range("The given key '" + key + "' was not present in the dictionary.") {}
};

class ViewParam {
public:
    ViewParam() = default;
    ViewParam(const std::string& key, std::any data) { Add(key, std::move(data)); }

    // The first value stays when the key is already present.
    void Add(const std::string& key, std::any data) { _values.emplace(key, std::move(data)); }
    bool ContainsKey(const std::string& key) const { return _values.count(key) > 0; }
    const std::any& operator[](const std::string& key) const {
        auto it = _values.find(key);
        if (it == _values.end()) throw KeyNotFoundException(key);
        return it->second;
    }
    // The value under `key` as a T; throws KeyNotFoundException or std::bad_any_cast.
    template <class T>
    T Get(const std::string& key) const {
        return std::any_cast<T>((*this)[key]);
    }

    ViewAction Open;
    ViewAction Opened;
    ViewAction Close;
    ViewAction Closed;

private:
    std::map<std::string, std::any> _values;
};

// Views keep the bag they were last opened with; none is a valid bag.
using ViewParamPtr = std::shared_ptr<ViewParam>;

// Runs one of the bag's actions; a missing bag has none.
inline void RunAction(ViewParamPtr bag,
                      ViewAction ViewParam::*which) {  // by value: the action may replace the bag
    if (bag) (bag.get()->*which)();
}

}  // namespace Vorlane::UI

#pragma once
// The pool's own interfaces: what a pooled object may implement to hear of its creation, taking and
// giving back, and what a pool offers.
#include "engine/core/game_object.h"
#include "engine/runtime/routine.h"

namespace Vorlane::ObjectPool {

template <class TKey>
class PoolableComponent;

class IPoolable {
public:
    virtual ~IPoolable() = default;
};

class ICreatable : public virtual IPoolable {
public:
    virtual void OnCreated() = 0;
};

class IReceivable : public virtual IPoolable {
public:
    virtual void OnReceived() = 0;
};

class IReleasable : public virtual IPoolable {
public:
    virtual void OnReleased() = 0;
};

template <class TKey = void>
class IPool;

template <>
class IPool<void> {
public:
    virtual ~IPool() = default;
    // A frame routine that makes each key's Count objects ahead of time, one per frame.
    virtual Engine::Routine PrePoolItems() = 0;
};

template <class TKey>
class IPool : public IPool<void> {
public:
    // Takes an idle object of the key (or makes one): on, in the active scene, out of the pool. Null
    // when the pool does not know the key.
    virtual PoolableComponent<TKey>* Take(TKey key) = 0;
    // Gives back the pooled object that `component` belongs to.
    virtual void GiveBack(Engine::Component* component) = 0;
};

}  // namespace Vorlane::ObjectPool

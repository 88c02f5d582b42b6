#pragma once
// One row of a pool's configuration, authored in the pool asset.
#include <cstdint>
#include <string>

namespace Vorlane::ObjectPool {

template <class TKey = void>
class PoolItem;

template <>
class PoolItem<void> {
public:
    // The queue's initial capacity and the number of objects pre-pooling makes.
    std::uint32_t Count() const { return _count; }
    void SetCount(std::uint32_t count) { _count = count; }
    // The template's resource path; a row without one is ignored.
    const std::string& Template() const { return _template; }
    void SetTemplate(std::string path) { _template = std::move(path); }

private:
    std::uint32_t _count = 0;
    std::string _template;
};

template <class TKey>
class PoolItem : public PoolItem<void> {
public:
    TKey Key() const { return _key; }
    void SetKey(TKey key) { _key = key; }

private:
    TKey _key{};
};

}  // namespace Vorlane::ObjectPool

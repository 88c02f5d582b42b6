#pragma once
// Points the assets folder somewhere else for one test, so that no shipped asset is found.
#include <string>

#include "engine/scene/resources.h"

namespace TestSupport {

class ScopedAssetsRoot {
public:
    explicit ScopedAssetsRoot(std::string root) : _old(Engine::Resources::Root()) {
        Engine::Resources::SetRoot(std::move(root));
    }
    ~ScopedAssetsRoot() { Engine::Resources::SetRoot(_old); }
    ScopedAssetsRoot(const ScopedAssetsRoot&) = delete;
    ScopedAssetsRoot& operator=(const ScopedAssetsRoot&) = delete;

private:
    std::string _old;
};

}  // namespace TestSupport

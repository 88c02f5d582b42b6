#pragma once
// In-place shuffle and a type test.
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/random.h"

namespace Vorlane {

struct ListExtensions {
    // Fisher-Yates from the last item down to the second, each swapped with a uniformly chosen item at
    // or below it. Draws from the engine's one seedable generator, so two calls never shuffle alike by
    // accident and tests can seed it.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
            int k = Engine::Random::Range(0, i + 1);
            using std::swap;
            swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(i)]);
        }
    }
};

struct TypeExtensions {
    // True when Type implements the interface Interface (an abstract class among its bases).
    template <class Type, class Interface>
    static constexpr bool ImplementsInterface() {
        return std::is_abstract_v<Interface> && std::is_base_of_v<Interface, Type> &&
               !std::is_same_v<std::remove_cv_t<Type>, std::remove_cv_t<Interface>>;
    }
    // The same for an object's run-time type.
    template <class Interface, class T>
    static bool ImplementsInterface(const T* object) {
        static_assert(std::is_polymorphic_v<T>);
        return object && dynamic_cast<const Interface*>(object) != nullptr;
    }
};

}  // namespace Vorlane

#pragma once
// Lists that leave a null behind for a removal, so that many removals stay linear.
#include <cstddef>
#include <vector>

namespace Engine::detail {

// Squeezes the nulls out of a list whose members keep their place in it, telling each its new place.
template <class T, class Place>
void SqueezeOutNulls(std::vector<T*>& list, Place place) {
    std::size_t out = 0;
    for (T* item : list) {
        if (!item) continue;
        place(item, out);
        list[out++] = item;
    }
    list.resize(out);
}

}  // namespace Engine::detail

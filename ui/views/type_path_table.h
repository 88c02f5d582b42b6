#pragma once
// View type to template path, in the order the game filled it.
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "ui/views/view_type.h"

namespace Vorlane::UI {

class TypePathTable {
public:
    // A type already in the table keeps its first path.
    void Set(const ViewType& type, std::string path) {
        for (auto& e : _entries)
            if (e.first == type) return;
        _entries.emplace_back(type, std::move(path));
    }
    template <class T>
    void Set(std::string path) {
        Set(ViewType::Of<T>(), std::move(path));
    }
    std::optional<std::string> Find(std::type_index id) const {
        for (auto& e : _entries)
            if (e.first.id == id) return e.second;
        return std::nullopt;
    }
    const std::vector<std::pair<ViewType, std::string>>& Entries() const { return _entries; }
    void Clear() { _entries.clear(); }

private:
    std::vector<std::pair<ViewType, std::string>> _entries;
};

}  // namespace Vorlane::UI

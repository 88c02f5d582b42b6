#pragma once
// The framework's name for the core packages' demangled type names ("Vorlane::UI::IHoldable").
#include <string>
#include <typeinfo>

#include "core/extensions/type_name.h"

namespace Vorlane::UI::Internal {

inline std::string FullTypeName(const std::type_info& type) {
    return Vorlane::FullTypeName(type);
}
template <class T>
std::string FullTypeName() {
    return Vorlane::FullTypeName(typeid(T));
}

}  // namespace Vorlane::UI::Internal

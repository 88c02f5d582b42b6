#pragma once
// Demangled C++ type names for the framework's log lines ("Vorlane::UI::IHoldable").
#include <string>
#include <typeindex>
#include <typeinfo>

namespace Vorlane::UI::Internal {

std::string Demangle(const char* mangled);
inline std::string FullTypeName(const std::type_info& type) {
    return Demangle(type.name());
}
inline std::string FullTypeName(const std::type_index& type) {
    return Demangle(type.name());
}
template <class T>
std::string FullTypeName() {
    return Demangle(typeid(T).name());
}

}  // namespace Vorlane::UI::Internal

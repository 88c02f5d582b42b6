#pragma once
// Readable names of C++ types for log lines ("Vorlane::ObjectPool::Customers", "Customers").
#include <string>
#include <typeinfo>

namespace Vorlane {

// The full, demangled name of a type.
std::string FullTypeName(const std::type_info& type);
// The name without its namespaces (and without template arguments' namespaces left dangling).
std::string ShortTypeName(const std::type_info& type);

template <class T>
std::string FullTypeName() {
    return FullTypeName(typeid(T));
}
template <class T>
std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace Vorlane

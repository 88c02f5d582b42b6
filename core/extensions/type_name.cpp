/*
 * Demangles a type's name through the C++ ABI and can cut it down to its last part.
 */
#include "core/extensions/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Vorlane {

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free as the deleter. On failure the raw
    // name is returned instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string ShortTypeName(const std::type_info& type) {
    std::string full = FullTypeName(type);
    // The last "::" outside template arguments starts the short name.
    int depth = 0;
    // Zero keeps a name without a namespace whole. For "Vorlane::Box<std::string>" start becomes
    // 9, and the "::" inside the brackets is skipped at depth 1, which leaves "Box<std::string>".
    size_t start = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':')
            start = i + 2;
    }
    return full.substr(start);
}

}  // namespace Vorlane

/*
 * Turns a compiler's mangled type name into readable text, and returns the input unchanged when
 * demangling fails.
 */
#include "ui/internal/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Vorlane::UI::Internal {

std::string Demangle(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

}  // namespace Vorlane::UI::Internal

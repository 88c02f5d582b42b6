#pragma once
// Typed reads of a view's open parameters with a default.
#include <any>
#include <string>

#include "ui/exceptions.h"
#include "ui/views/view_param.h"

namespace Vorlane::UI {

struct ViewParamExtensions {
    // The value under `key` as a T; `defaultValue` without a bag or the key. A value of another type
    // throws InvalidCastException.
    template <class T>
    static T GetValueOrDefault(const ViewParamPtr& param, const std::string& key, T defaultValue) {
        if (!param || !param->ContainsKey(key)) return defaultValue;
        const std::any& value = (*param)[key];
        if (const T* typed = std::any_cast<T>(&value)) return *typed;
        if constexpr (std::is_pointer_v<T>) {
            // A reference stored as none reads as none.
            if (value.type() == typeid(std::nullptr_t)) return nullptr;
        }
        throw InvalidCastException("Unable to cast the value of '" + key + "' to the type asked for.");
    }
};

}  // namespace Vorlane::UI

#pragma once
// Reads an action from a view's open parameters: an std::function<void()> or a Vorlane::UI::ViewAction
// (the framework's action that is skipped once its owner is gone); none when the key is missing.
#include <functional>
#include <string>

#include "shell/views/view_param_extensions.h"

namespace Tablewise {

inline std::function<void()> ReadAction(const Vorlane::UI::ViewParamPtr& param, const std::string& key) {
    if (param && param->ContainsKey(key)) {
        if (const auto* action = std::any_cast<Vorlane::UI::ViewAction>(&(*param)[key]))
            return [copy = *action] { copy(); };
    }
    return Vorlane::UI::ViewParamExtensions::GetValueOrDefault<std::function<void()>>(param, key, {});
}

}  // namespace Tablewise

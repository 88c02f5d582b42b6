/*
 * Fills one level option from its JSON record, the base class's fields first and then Mochi's own.
 * A rhythm or colour that is absent or null keeps its default, while one of the wrong shape throws
 * a FieldError.
 */
#include "minigames/puzzles/mochi/mochi_config.h"

#include "shell/config/json_fields.h"

namespace Tablewise::Mochi {

void MochiOptionConfig::ReadJson(const nlohmann::json& json) {
    BaseGameModeOption::ReadJson(json);
    Json::Read(json, "_handProgressInfluence", _handProgressInfluence);
    Json::Read(json, "_hammerProgressInfluence", _hammerProgressInfluence);
    if (const auto* pattern = Json::Find(json, "_hammerDelayPattern"); pattern && !pattern->is_null()) {
        if (!pattern->is_array()) throw Json::FieldError("\"_hammerDelayPattern\" is not a list");
        // The list read replaces the old one instead of adding to it; an empty list leaves no
        // delays.
        _hammerDelayPattern.clear();
        for (const auto& delay : *pattern) {
            float seconds = 0;
            Json::ReadValue(delay, "_hammerDelayPattern", seconds);
            _hammerDelayPattern.push_back(seconds);
        }
    }
    if (const auto* color = Json::Find(json, "_mochiColor"); color && !color->is_null()) {
        if (!color->is_array() || color->size() < 3 || color->size() > 4)
            throw Json::FieldError("\"_mochiColor\" is not [r, g, b] or [r, g, b, a]");
        // Alpha starts at 1 for the three-number form: [1, 0.5, 0.5] becomes (1, 0.5, 0.5, 1).
        float c[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < color->size(); ++i) Json::ReadValue((*color)[i], "_mochiColor", c[i]);
        _mochiColor = {c[0], c[1], c[2], c[3]};
    }
}

}  // namespace Tablewise::Mochi

#pragma once
// The one way a mode reads the option it is asked to play: the mode's record as its own type and the
// option at the index, or nothing with one error line naming the mode and the reason.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "minigames/common/mode_registry.h"

namespace Tablewise::Minigames {

template <class TConfig>
struct LevelOption {
    using Option = std::remove_cvref_t<decltype(std::declval<const TConfig&>().Options()[0])>;

    std::shared_ptr<TConfig> config;
    // Points into `config`, which keeps it alive.
    const Option* option = nullptr;

    explicit operator bool() const { return option != nullptr; }
    const Option* operator->() const { return option; }
    const Option& operator*() const { return *option; }
    // Shares the record's life, for a mode that keeps the option while the level plays.
    std::shared_ptr<const Option> Shared() const { return std::shared_ptr<const Option>(config, option); }
};

void LogNoOption(const std::string& tag, int index, int count);

// The option `index` of `mode`'s record; empty, with one error line, when the record is missing or was
// read as another type (the look-up's line) or has no such option ("[<tag>] Authoring error: no
// option <index> ...").
template <class TConfig>
LevelOption<TConfig> ModeOption(Tablewise::GameModes mode, int index, const std::string& tag) {
    LevelOption<TConfig> found;
    found.config = ModeConfig<TConfig>(mode);
    if (!found.config) return found;
    const int count = static_cast<int>(found.config->Options().size());
    if (index < 0 || index >= count) {
        LogNoOption(tag, index, count);
        found.config = nullptr;
        return found;
    }
    found.option = &found.config->Options()[static_cast<std::size_t>(index)];
    return found;
}

}  // namespace Tablewise::Minigames

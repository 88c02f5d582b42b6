// Every mode the game registers brings its player and its three checks. Each mode's tests build a
// program of their own, so the checks are found where they are declared: one TABLEWISE_MODE_CHECKS
// line naming the mode in the sources under tests/minigames/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "minigames/all_modes.h"

namespace {

std::set<std::string> ModesWithChecks(const std::filesystem::path& root) {
    static const std::regex line(R"(^TABLEWISE_MODE_CHECKS\(\s*(\w+)\s*,)");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string text;
        while (std::getline(in, text)) {
            std::smatch m;
            if (std::regex_search(text, m, line)) names.insert(m[1]);
        }
    }
    return names;
}

TEST(ModeChecksTest, EveryRegisteredModeHasItsThreeChecks) {
    const std::filesystem::path root = std::filesystem::path(TABLEWISE_SOURCE_DIR) / "tests" / "minigames";
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    const std::set<std::string> checked = ModesWithChecks(root);
    std::vector<std::string> missing;
    for (const auto& registration : Tablewise::Minigames::AllModes()) {
        const std::string name = Tablewise::ToString(registration.mode);
        if (!checked.count(name)) missing.push_back(name);
    }
    EXPECT_FALSE(Tablewise::Minigames::AllModes().empty());
    EXPECT_TRUE(missing.empty()) << "without checks: " << ::testing::PrintToString(missing);
}

}  // namespace

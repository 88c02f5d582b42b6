#pragma once
// The desktop program's command line.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tablewise::App {

enum class DisplayMode { Auto, Window, Headless };

struct Options {
    // Frames to run; none: until the window closes (300 when headless).
    std::optional<int> frames;
    // Where to write a PNG of the last frame; empty: none.
    std::string screenshot;
    DisplayMode display = DisplayMode::Auto;
    bool help = false;
};

class OptionsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws OptionsError naming the argument at fault.
Options ParseOptions(const std::vector<std::string>& arguments);
const char* Usage();

}  // namespace Tablewise::App

/*
 * Turns the command-line words into an Options in one left-to-right pass, and holds the usage
 * text. The display flags are only collected on the way, then checked against each other and
 * resolved after the last word, so their order does not matter.
 */
#include "app/options.h"

#include <charconv>

namespace Tablewise::App {

const char* Usage() {
    return "Usage: tablewise [--frames N] [--screenshot FILE.png] [--window | --headless]\n"
           "  --frames N           run N frames, then exit\n"
           "  --screenshot FILE    write the last frame as a PNG image\n"
           "  --window             open a window (fails when no display can be had)\n"
           "  --headless           draw nothing and need no display\n"
           "Without --window or --headless the game opens a window when a display is there.\n";
}

Options ParseOptions(const std::vector<std::string>& arguments) {
    Options options;
    bool window = false, headless = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Moves the loop's own index on, so the value is not read again as an option. It takes the
        // next word whatever it looks like: "--screenshot --window" names a file "--window".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw OptionsError(arg + " needs a value.");
            return arguments[++i];
        };
        if (arg == "--frames") {
            const std::string& text = value();
            int frames = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frames);
            // Parsing stops at the first non-digit, so "12x" fails the end check; "-5" parses but
            // falls below 1, and a number too big for int sets the error.
            if (error != std::errc() || end != text.data() + text.size() || frames < 1)
                throw OptionsError("--frames takes a whole number of at least 1, not \"" + text + "\".");
            options.frames = frames;
        } else if (arg == "--screenshot") {
            options.screenshot = value();
            if (options.screenshot.empty()) throw OptionsError("--screenshot needs a file name.");
        } else if (arg == "--window") {
            window = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad argument after --help still throws.
            options.help = true;
        } else {
            throw OptionsError("Unknown option \"" + arg + "\".");
        }
    }
    if (window && headless) throw OptionsError("--window and --headless exclude each other.");
    options.display = window ? DisplayMode::Window : headless ? DisplayMode::Headless : DisplayMode::Auto;
    return options;
}

}  // namespace Tablewise::App

// The desktop program: a window with the OpenGL backend when a display is there, headless otherwise.
#include <cstdio>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/options.h"
#include "engine/core/format.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
    using namespace Tablewise::App;
    Options options;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const OptionsError& error) {
        std::fprintf(stderr, "%s\n%s", error.what(), Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(Usage(), stdout);
        return 0;
    }
    return RunDesktop(options);
}

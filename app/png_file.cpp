#include "app/png_file.h"

// Compiled static here so it never clashes with another copy of the writer in the libraries.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Tablewise::App {

bool WritePng(const std::string& path, int width, int height, const std::vector<Engine::Color32>& pixels) {
    if (width < 1 || height < 1 || pixels.size() != static_cast<size_t>(width) * height) return false;
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

}  // namespace Tablewise::App

/*
 * Decodes a PNG file through a private copy of stb_image and hands the pixels back as a PngImage.
 */
#include "engine/gl/png_reader.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstring>

namespace Engine::Testing {

PngImage ReadPng(const std::string& path) {
    PngImage image;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which the four bytes per pixel copied
    // below rely on.
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    if (!data) {
        // A zero size makes Valid() false for the caller.
        image.width = image.height = 0;
        return image;
    }
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    std::memcpy(image.pixels.data(), data, image.pixels.size() * 4);
    stbi_image_free(data);
    return image;
}

}  // namespace Engine::Testing

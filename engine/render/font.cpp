/*
 * Converts text between UTF-8 bytes and code points. The decoder takes the sequence length from
 * the lead byte, then folds in six bits from each following byte; the encoder picks one to four
 * bytes by the size of the value. Both put U+FFFD in place of surrogates and values above U+10FFFF
 * instead of reporting an error.
 */
#include "engine/render/font.h"

namespace Engine {

std::u32string Utf8ToUtf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 0x6) {
            len = 2;
        } else if ((b >> 4) == 0xE) {
            len = 3;
        } else if ((b >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            // A sequence cut short by the end of the text gives one U+FFFD and ends the decoding,
            // so the loop below stays inside the text.
            if (i + len > text.size()) {
                out.push_back(0xFFFD);
                break;
            }
            // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3
            // and 4. E2 82 AC gives 2, then 0x82, then 0x20AC.
            cp = b & (0x7F >> len);
            bool ok = true;
            for (size_t k = 1; k < len; ++k) {
                auto c = static_cast<unsigned char>(text[i + k]);
                if ((c >> 6) != 0x2) {
                    ok = false;
                    // Resumes at the byte that broke the sequence, so E2 41 42 reads as U+FFFD, A,
                    // B.
                    len = k;
                    break;
                }
                cp = (cp << 6) | (c & 0x3F);
            }
            if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace Engine

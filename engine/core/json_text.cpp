#include "engine/core/json_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace Engine::JsonText {

std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t more = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - i <= more) return 0;
    for (std::size_t k = 1; k <= more; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    }
    return more + 1;
}

namespace {

// What the document writer puts for each byte of a string: the byte itself, a two-character escape
// ("\\n"), a "\\u00XX" escape (other control characters), or, from 0x80, UTF-8 passed through once
// checked.
struct EscapeTable {
    unsigned char width[256] = {};  // bytes written
    char second[256] = {};          // the letter after the backslash of a two-character escape
    constexpr EscapeTable() {
        for (int c = 0; c < 256; ++c) width[c] = c < 0x20 ? 6 : 1;
        const char* pairs = "\"\"\\\\b\bf\fn\nr\rt\t";
        for (int i = 0; pairs[i]; i += 2) {
            width[static_cast<unsigned char>(pairs[i + 1])] = 2;
            second[static_cast<unsigned char>(pairs[i + 1])] = pairs[i];
        }
    }
};
constexpr EscapeTable kEscapes;

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kOnes = 0x0101010101010101ULL, kHigh = ~kLow7;

// 0x80 in each byte of x that is zero, exactly (no borrow reaches the next byte).
constexpr std::uint64_t ZeroBytes(std::uint64_t x) {
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}
// 0x80 in each byte that the writer escapes: a quote, a backslash or a control character.
constexpr std::uint64_t EscapedBytes(std::uint64_t x) {
    const std::uint64_t control = ~(((x & kLow7) + 0x60 * kOnes) | x) & kHigh;
    return control | ZeroBytes(x ^ ('"' * kOnes)) | ZeroBytes(x ^ ('\\' * kOnes));
}

char* WriteEscape(char* w, unsigned char c) {
    static constexpr char hex[] = "0123456789abcdef";
    if (kEscapes.width[c] == 6) {
        std::memcpy(w, "\\u00", 4);
        w[4] = hex[c >> 4];
        w[5] = hex[c & 0xF];
        return w + 6;
    }
    w[0] = '\\';
    w[1] = kEscapes.second[c];
    return w + 2;
}

// Nothing in `s` is escaped and all of it is ASCII: the common case of keys and short values, found
// in a few word tests (the last word overlaps the one before when the length is not a multiple of 8).
bool IsPlain(std::string_view s) {
    const char* p = s.data();
    const std::size_t n = s.size();
    auto plain = [](std::uint64_t x) { return !((EscapedBytes(x) | x) & kHigh); };
    if (n < 8) {
        // Overlapping loads cover every byte without a partial copy the load would stall on.
        std::uint64_t x = ' ' * kOnes;
        if (n >= 4) {
            std::uint32_t lo, hi;
            std::memcpy(&lo, p, 4);
            std::memcpy(&hi, p + n - 4, 4);
            x = lo | static_cast<std::uint64_t>(hi) << 32;
        } else if (n > 0) {
            x = (x & ~0xFFFFFFULL) | static_cast<unsigned char>(p[0]) |
                static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
        }
        return plain(x);
    }
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        if (!plain(x)) return false;
    }
    std::uint64_t last;
    std::memcpy(&last, p + n - 8, 8);
    return plain(last);
}

}  // namespace

bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (s.size() - i >= 8) {
            std::uint64_t x;
            std::memcpy(&x, s.data() + i, 8);
            if (!(x & kHigh)) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = Utf8Length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool AppendString(std::string& out, std::string_view s) {
    if (IsPlain(s)) {
        const std::size_t start = out.size();
        out.resize(start + s.size() + 2);
        char* w = out.data() + start;
        w[0] = '"';
        std::memcpy(w + 1, s.data(), s.size());
        w[s.size() + 1] = '"';
        return true;
    }
    // The first pass measures (eight bytes at a time while they hold no control character and nothing
    // from 0x80: then only the quotes and backslashes among them grow) and checks the UTF-8; the
    // second writes into room made once.
    std::size_t size = 2;
    unsigned high = 0;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, s.data() + i, 8);
        if ((~((x & kLow7) + 0x60 * kOnes) | x) & kHigh) break;  // a byte below 0x20 or from 0x80
        const std::uint64_t grown = (ZeroBytes(x ^ ('"' * kOnes)) | ZeroBytes(x ^ ('\\' * kOnes))) >> 7;
        size += 8 + static_cast<std::size_t>((grown * kOnes) >> 56);  // the sum of the bytes
    }
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        size += kEscapes.width[c];
        high |= c;
    }
    if ((high & 0x80) && !IsUtf8(s)) return false;
    const std::size_t start = out.size();
    out.resize(start + size + 8);  // spare room: the word steps below write eight bytes at a time
    char* w = out.data() + start;
    *w++ = '"';
    const char* p = s.data();
    const char* const end = p + s.size();
    if (size == s.size() + 2) {
        std::memcpy(w, p, s.size());
        w += s.size();
    } else {
        // A word at a time: a text of JSON escapes a quote every few bytes, and the runs between are
        // stored from the word in hand, eight bytes at a time, the next store writing over the excess.
        if constexpr (std::endian::native == std::endian::little) {
            for (; end - p >= 8; p += 8) {
                std::uint64_t x;
                std::memcpy(&x, p, 8);
                std::uint64_t escaped = EscapedBytes(x);
                unsigned from = 0;  // the first byte of the word not yet written
                while (escaped) {
                    const unsigned at = static_cast<unsigned>(std::countr_zero(escaped)) / 8;
                    const std::uint64_t run = x >> (8 * from);
                    std::memcpy(w, &run, 8);
                    w = WriteEscape(w + (at - from), static_cast<unsigned char>(x >> (8 * at)));
                    from = at + 1;
                    escaped &= escaped - 1;
                }
                if (from < 8) {
                    const std::uint64_t run = x >> (8 * from);
                    std::memcpy(w, &run, 8);
                    w += 8 - from;
                }
            }
        }
        for (; p < end; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (kEscapes.width[c] == 1)
                *w++ = static_cast<char>(c);
            else
                w = WriteEscape(w, c);
        }
    }
    *w = '"';
    out.resize(start + size);
    return true;
}

bool AppendKey(std::string& out, std::string_view key) {
    if (!AppendString(out, key)) return false;
    out += ':';
    return true;
}

}  // namespace Engine::JsonText

#pragma once
// JSON string text exactly as the JSON library's document writer gives it, written straight into a
// buffer: for writers that make large texts without building a document first.
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::JsonText {

// The length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no surrogates, nothing
// past U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i);
// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view s);
// Appends `s` quoted and escaped; false (nothing appended) when `s` is not well-formed UTF-8, which
// the document writer refuses.
bool AppendString(std::string& out, std::string_view s);
// An object's key and the colon after it, the same way.
bool AppendKey(std::string& out, std::string_view key);

}  // namespace Engine::JsonText

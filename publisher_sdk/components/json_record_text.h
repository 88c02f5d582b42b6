#pragma once
// Records read straight from JSON text through their field tables, without building a document
// first (the offline buffers hold a thousand envelopes and are read back at every resume).
//
// The reader only ever says yes to text the document parser reads to the same record: it declines
// (returns false) at anything else, such as a syntax error, a value of the wrong type, a key given
// twice or a number the document would hold another way. Callers then parse the document, so the
// values and the errors stay the document's.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "publisher_sdk/components/json_record.h"

namespace Qez::Json {

class TextReader {
public:
    explicit TextReader(std::string_view text) : _p(text.data()), _end(text.data() + text.size()) {}

    bool Eat(char c) {
        SkipSpace();
        if (_p == _end || *_p != c) return false;
        ++_p;
        return true;
    }
    bool Peek(char c) {
        SkipSpace();
        return _p != _end && *_p == c;
    }
    bool AtEnd() {
        SkipSpace();
        return _p == _end;
    }
    // Where the next read starts (after any space), and where the last one ended.
    const char* Next() {
        SkipSpace();
        return _p;
    }
    const char* Here() const { return _p; }
    bool Word(std::string_view word) {
        SkipSpace();
        if (static_cast<std::size_t>(_end - _p) < word.size() || std::string_view(_p, word.size()) != word)
            return false;
        _p += word.size();
        return true;
    }

    // A string, its escapes decoded. Like the document parser it refuses raw control characters,
    // malformed UTF-8 and unpaired surrogate escapes.
    bool String(std::string& out) {
        std::string_view view;
        if (!StringView(view, out)) return false;
        if (view.data() != out.data()) out.assign(view);
        return true;
    }
    // The same, as a view: of the text itself when the string holds no escape (the usual case, and
    // no copy), else of `buffer` holding it decoded.
    bool StringView(std::string_view& out, std::string& buffer) {
        if (!Eat('"')) return false;
        const char* start = _p;
        for (;;) {
            SkipPlain();
            if (_p == _end) return false;
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                out = std::string_view(start, static_cast<std::size_t>(_p - start));
                ++_p;
                return true;
            }
            if (c == '\\') {
                buffer.assign(start, static_cast<std::size_t>(_p - start));
                if (!Decode(buffer)) return false;
                out = buffer;
                return true;
            }
            if (c < 0x80 || !Utf8()) return false;  // a raw control character, or bad UTF-8
        }
    }
    // Whether the next string is `plain` as it stands (no quote or backslash in it); if so it is passed
    // over. An expected key is checked this way rather than read.
    bool StringIs(std::string_view plain) {
        SkipSpace();
        const std::size_t n = plain.size();
        if (static_cast<std::size_t>(_end - _p) < n + 2 || _p[0] != '"' || _p[n + 1] != '"' ||
            std::memcmp(_p + 1, plain.data(), n) != 0)
            return false;
        _p += n + 2;
        return true;
    }
    // Whether the text here starts with `text`; if so it is passed over.
    bool Repeats(std::string_view text) {
        if (static_cast<std::size_t>(_end - _p) < text.size() ||
            std::memcmp(_p, text.data(), text.size()) != 0)
            return false;
        _p += text.size();
        return true;
    }

    // A number token as the document parser reads it: an integer that fits 64 bits is kept as
    // one (unsigned when not negative), anything else is a double.
    struct Number {
        bool integer = false;
        bool negative = false;
        std::uint64_t magnitude = 0;
        double real = 0;
    };
    bool ReadNumber(Number& n) {
        SkipSpace();
        const char* start = _p;
        if (_p != _end && *_p == '-') ++_p;
        if (_p == _end) return false;
        if (*_p == '0') {
            ++_p;
        } else if (*_p >= '1' && *_p <= '9') {
            while (_p != _end && *_p >= '0' && *_p <= '9') ++_p;
        } else {
            return false;
        }
        bool real = false;
        if (_p != _end && *_p == '.') {
            real = true;
            ++_p;
            if (!Digits()) return false;
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            real = true;
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-')) ++_p;
            if (!Digits()) return false;
        }
        n = Number{};
        n.negative = *start == '-';
        if (!real) {
            const char* digits = start + (n.negative ? 1 : 0);
            auto [end, ec] = std::from_chars(digits, _p, n.magnitude);
            const std::uint64_t limit =
                n.negative ? std::uint64_t{1} << 63 : std::numeric_limits<std::uint64_t>::max();
            n.integer = ec == std::errc() && end == _p && n.magnitude <= limit;
            if (n.integer) return true;
        }
        auto [end, ec] = std::from_chars(start, _p, n.real);
        return ec == std::errc() && end == _p;
    }

    // The entries of the map being read, kept from map to map so that each map is given exactly the
    // room it holds.
    std::vector<OrderedMap::Entry>& MapEntries() { return _entries; }

    // Any value, checked and passed over.
    bool Skip(int depth = 0) {
        if (depth > 64) return false;
        SkipSpace();
        if (_p == _end) return false;
        switch (*_p) {
            case '"': {
                std::string_view unused;
                return StringView(unused, _scratch);
            }
            case '{': {
                ++_p;
                if (Eat('}')) return true;
                do {
                    std::string_view key;
                    if (!StringView(key, _scratch) || !Eat(':') || !Skip(depth + 1)) return false;
                } while (Eat(','));
                return Eat('}');
            }
            case '[': {
                ++_p;
                if (Eat(']')) return true;
                do {
                    if (!Skip(depth + 1)) return false;
                } while (Eat(','));
                return Eat(']');
            }
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default: {
                Number n;
                return ReadNumber(n);
            }
        }
    }

private:
    static bool Plain(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\' && c < 0x80; }
    // Past the bytes a string holds as they are, eight at a time while none of them is a quote, a
    // backslash, a control character or from 0x80.
    void SkipPlain() {
        constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL, ones = 0x0101010101010101ULL;
        auto zeroBytes = [](std::uint64_t x) { return ~(((x & low7) + low7) | x | low7); };
        while (_end - _p >= 8) {
            std::uint64_t x;
            std::memcpy(&x, _p, 8);
            const std::uint64_t special = ((~((x & low7) + 0x60 * ones) | x) & ~low7) |
                                          zeroBytes(x ^ ('"' * ones)) | zeroBytes(x ^ ('\\' * ones));
            if (special) break;
            _p += 8;
        }
        while (_p != _end && Plain(static_cast<unsigned char>(*_p))) ++_p;
    }

    // The rest of a string from an escape on, appended to `out`.
    bool Decode(std::string& out) {
        for (;;) {
            const char* run = _p;
            SkipPlain();
            out.append(run, static_cast<std::size_t>(_p - run));
            if (_p == _end) return false;
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                ++_p;
                return true;
            }
            if (c == '\\') {
                if (!Escape(out)) return false;
            } else if (c >= 0x80) {
                const char* start = _p;
                if (!Utf8()) return false;
                out.append(start, static_cast<std::size_t>(_p - start));
            } else {
                return false;  // a raw control character
            }
        }
    }

    void SkipSpace() {
        while (_p != _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
    }
    bool Digits() {
        const char* start = _p;
        while (_p != _end && *_p >= '0' && *_p <= '9') ++_p;
        return _p != start;
    }
    bool Hex4(unsigned& value) {
        if (_end - _p < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *_p++;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    bool Escape(std::string& out) {
        ++_p;  // the backslash
        if (_p == _end) return false;
        const char c = *_p++;
        switch (c) {
            case '"':
                out += '"';
                return true;
            case '\\':
                out += '\\';
                return true;
            case '/':
                out += '/';
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        unsigned code = 0;
        if (!Hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u') return false;
            _p += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        return true;
    }
    // One well-formed UTF-8 sequence of two to four bytes (no overlong forms, no surrogates).
    bool Utf8() {
        const std::size_t n =
            Engine::JsonText::Utf8Length(std::string_view(_p, static_cast<std::size_t>(_end - _p)), 0);
        _p += n;
        return n > 0;
    }

    const char* _p;
    const char* _end;
    std::string _scratch;
    std::vector<OrderedMap::Entry> _entries;
};

namespace detail {

template <Record R>
struct Repeated;
template <Record R, class Other>
bool ReadRecordText(TextReader& in, R& record, Other&& other, Repeated<R>* repeated = nullptr);

// Passes over a key the table does not read.
struct SkipOther {
    bool operator()(std::string_view, TextReader& in) const { return in.Skip(); }
};

// An object's members: `member(key)` reads each value.
template <class Member>
bool ReadObjectText(TextReader& in, Member&& member) {
    if (!in.Eat('{')) return false;
    if (in.Eat('}')) return true;
    std::string buffer;
    do {
        std::string_view key;
        if (!in.StringView(key, buffer) || !in.Eat(':') || !member(key)) return false;
    } while (in.Eat(','));
    return in.Eat('}');
}

template <class V>
bool ReadText(TextReader& in, V& v) {
    if constexpr (IsOptional<V>::value) {
        if (in.Peek('n')) {
            if (!in.Word("null")) return false;
            v.reset();
            return true;
        }
        typename V::value_type inner{};
        if (!ReadText(in, inner)) return false;
        v = std::move(inner);
        return true;
    } else if constexpr (Record<V>) {
        return ReadRecordText(in, v, SkipOther{});
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (in.Peek('n')) {
            if (!in.Word("null")) return false;
            v.clear();
            return true;
        }
        return in.String(v);
    } else if constexpr (std::is_same_v<V, bool>) {
        if (in.Word("true"))
            v = true;
        else if (in.Word("false"))
            v = false;
        else
            return false;
        return true;
    } else if constexpr (std::is_integral_v<V>) {
        TextReader::Number n;
        if (!in.ReadNumber(n) || !n.integer) return false;
        if (n.negative) {
            // The document keeps it as a signed 64-bit integer.
            const auto s = n.magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                                   : -static_cast<std::int64_t>(n.magnitude);
            if (s < static_cast<std::int64_t>(std::numeric_limits<V>::min())) return false;
            v = static_cast<V>(s);
        } else {
            if (n.magnitude > static_cast<std::uint64_t>(std::numeric_limits<V>::max())) return false;
            v = static_cast<V>(n.magnitude);
        }
        return true;
    } else if constexpr (std::is_floating_point_v<V>) {
        TextReader::Number n;
        if (!in.ReadNumber(n)) return false;
        if (!n.integer) {
            v = static_cast<V>(n.real);
        } else if (n.negative) {
            if (n.magnitude == (std::uint64_t{1} << 63)) return false;
            v = static_cast<V>(-static_cast<std::int64_t>(n.magnitude));
        } else {
            v = static_cast<V>(n.magnitude);
        }
        return true;
    } else if constexpr (std::is_same_v<V, OrderedMap>) {
        auto& entries = in.MapEntries();
        entries.clear();
        if (!ReadObjectText(in, [&](std::string_view key) {
                auto& entry = entries.emplace_back(std::string(key), std::nullopt);
                return ReadText(in, entry.second);
            }))
            return false;
        OrderedMap out;
        out.Reserve(entries.size());
        for (auto& [key, value] : entries)
            // A key given twice keeps its last value in the document: left to it.
            if (!out.Add(std::move(key), std::move(value))) return false;
        v = std::move(out);
        return true;
    } else if constexpr (std::is_same_v<V, std::map<std::string, std::string>>) {
        V out;
        if (!ReadObjectText(in, [&](std::string_view key) {
                std::string text;
                return !in.Peek('n') && in.String(text) &&
                       out.emplace(std::string(key), std::move(text)).second;
            }))
            return false;
        v = std::move(out);
        return true;
    } else if constexpr (IsVector<V>::value) {
        if (!in.Eat('[')) return false;
        V out;
        if (!in.Eat(']')) {
            do {
                typename V::value_type x{};
                if (!ReadText(in, x)) return false;
                out.push_back(std::move(x));
            } while (in.Eat(','));
            if (!in.Eat(']')) return false;
        }
        v = std::move(out);
        return true;
    } else {
        static_assert(sizeof(V) == 0, "no JSON form for this member type");
    }
}

// The text each field's value was last read from, with the record it went into, so that a value
// the next record repeats byte for byte is copied instead of read again (envelopes stored together
// mostly share their blocks). Only objects, arrays and strings are kept: each ends itself, so text
// that starts with the same bytes holds the same value.
template <Record R>
struct Repeated {
    static constexpr std::size_t count = std::tuple_size_v<decltype(R::Fields())>;
    const R* previous = nullptr;
    std::array<std::string_view, count> text{};
};

template <class R, class B, class V, class Other>
bool ReadFieldText(TextReader& in, R& record, const FieldSpec<B, V>& f, std::string_view, Other&,
                   std::string_view* last, const R* previous) {
    if (last && previous && !last->empty() && in.Repeats(*last)) {
        record.*(f.member) = previous->*(f.member);
        return true;
    }
    const char* start = in.Next();
    if (!ReadText(in, record.*(f.member))) return false;
    if (last) {
        const bool ends = *start == '{' || *start == '[' || *start == '"';
        *last =
            ends ? std::string_view(start, static_cast<std::size_t>(in.Here() - start)) : std::string_view();
    }
    return true;
}
template <class R, class B, class V, class Other>
bool ReadFieldText(TextReader& in, R&, const GetterSpec<B, V>&, std::string_view key, Other& other,
                   std::string_view*, const R*) {
    return other(key, in);
}

template <Record R, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> FieldKeys(std::index_sequence<I...>) {
    return {std::string_view(std::get<I>(R::Fields()).key)...};
}

template <Record R>
inline constexpr auto kKeys =
    FieldKeys<R>(std::make_index_sequence<std::tuple_size_v<decltype(R::Fields())>>{});

// Reads the value of `key` into its field. Keys come in the table's order when this writer wrote
// them, so the field after the last one read is tried first.
template <class R, class Fields, class Other, std::size_t... I>
bool ReadKeyText(TextReader& in, R& record, const Fields& fields, std::string_view key, std::uint64_t& seen,
                 std::size_t& next, Other& other, Repeated<R>* repeated, std::index_sequence<I...>) {
    static_assert(sizeof...(I) <= 64);
    constexpr auto& keys = kKeys<R>;
    std::size_t index = keys.size();
    if (next < keys.size() && (keys[next].data() == key.data() || keys[next] == key)) {
        index = next;
    } else {
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (keys[k] == key) {
                index = k;
                break;
            }
    }
    if (index == keys.size()) return other(key, in);
    next = index + 1;
    const std::uint64_t bit = std::uint64_t{1} << index;
    if (seen & bit) return false;  // the document keeps the last of two: left to it
    seen |= bit;
    std::string_view* last = repeated ? &repeated->text[index] : nullptr;
    const R* previous = repeated ? repeated->previous : nullptr;
    bool ok = false;
    ((I == index ? (ok = ReadFieldText(in, record, std::get<I>(fields), key, other, last, previous)) : false),
     ...);
    return ok;
}

// Keys missing from the text keep the member's value; keys the table does not read go to `other`,
// which must consume their value. With `repeated`, values the record before gave in the same text
// are copied from it; the caller sets `repeated->previous` to each record read.
template <Record R, class Other>
bool ReadRecordText(TextReader& in, R& record, Other&& other, Repeated<R>* repeated) {
    if (!in.Eat('{')) return false;
    static constexpr auto fields = R::Fields();
    constexpr auto count = std::tuple_size_v<std::remove_const_t<decltype(fields)>>;
    std::uint64_t seen = 0;
    if (!in.Eat('}')) {
        std::size_t next = 0;
        std::string buffer;
        do {
            std::string_view key;
            if (next < count && in.StringIs(kKeys<R>[next]))
                key = kKeys<R>[next];  // in the table's order, as this writer writes
            else if (!in.StringView(key, buffer))
                return false;
            if (!in.Eat(':')) return false;
            if (!ReadKeyText(in, record, fields, key, seen, next, other, repeated,
                             std::make_index_sequence<count>{}))
                return false;
        } while (in.Eat(','));
        if (!in.Eat('}')) return false;
    }
    // A field this record lacks keeps its own value, not the one the text before gave.
    if (repeated)
        for (std::size_t k = 0; k < count; ++k)
            if (!(seen & (std::uint64_t{1} << k))) repeated->text[k] = {};
    return true;
}

}  // namespace detail

}  // namespace Qez::Json

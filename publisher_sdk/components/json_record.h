#pragma once
// Records as JSON through one declarative field table per record, so key order and null handling are
// the same for every record. A record declares
//     static constexpr auto Fields() { return std::make_tuple(Json::Field("key", &R::Member), ...); }
// Writing follows the table's order; optional members without a value are written as null. Reading is
// lenient: missing keys keep the member's initial value and unknown keys are ignored, but a value of the
// wrong type is a RecordFormatError naming the key.
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"

namespace Qez::Json {

using Value = nlohmann::ordered_json;

class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class R, class V>
struct FieldSpec {
    const char* key;
    V R::*member;
};

template <class R, class V>
constexpr FieldSpec<R, V> Field(const char* key, V R::*member) {
    return {key, member};
}

// A value computed by a const member function: written, never read.
template <class R, class V>
struct GetterSpec {
    const char* key;
    V (R::*getter)() const;
};

template <class R, class V>
constexpr GetterSpec<R, V> Getter(const char* key, V (R::*getter)() const) {
    return {key, getter};
}

template <class R>
concept Record = requires {
    R::Fields();
};

// A string-to-string map that keeps insertion order and holds each key once.
class OrderedMap {
public:
    using Entry = std::pair<std::string, std::optional<std::string>>;
    // False (and nothing changes) when the key is already there.
    bool Add(std::string key, std::optional<std::string> value) {
        if (Contains(key)) return false;
        _entries.emplace_back(std::move(key), std::move(value));
        return true;
    }
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    const std::optional<std::string>* Find(const std::string& key) const {
        for (auto& e : _entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    const std::vector<Entry>& Entries() const { return _entries; }
    void Reserve(std::size_t count) { _entries.reserve(count); }
    std::size_t Size() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

private:
    std::vector<Entry> _entries;
};

// Nesting past this is refused before anything is parsed: an answer nested hundreds of thousands
// deep would hold a frame for seconds. The SDK's own texts nest a few levels.
inline constexpr int kMaxDepth = 64;

class DepthError : public std::runtime_error {
public:
    DepthError() : std::runtime_error("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels") {}
};

// Calls `at(index, c)` for each character of `text` outside its strings, and for the opening quote
// of each string; stops early when `at` returns false.
template <class F>
void ScanOutsideStrings(std::string_view text, F&& at) {
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (!at(i, c)) return;
    }
}

// Throws DepthError when `text` opens more than kMaxDepth arrays and objects inside each other.
inline void CheckDepth(std::string_view text) {
    int depth = 0;
    ScanOutsideStrings(text, [&](std::size_t, char c) {
        if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) throw DepthError();
        } else if (c == ']' || c == '}') {
            --depth;
        }
        return true;
    });
}

// The document parse every SDK text goes through: the depth is checked first.
inline Value Parse(std::string_view text) {
    CheckDepth(text);
    return Value::parse(text);
}

template <Record R>
Value ToJson(const R& record);
template <Record R>
void FromJson(const Value& json, R& record);

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

[[noreturn]] inline void Fail(const std::string& key, const char* expected, const Value& got) {
    throw RecordFormatError("\"" + key + "\": expected " + expected + ", got " +
                            std::string(got.type_name()));
}

template <class V>
Value Write(const V& v) {
    if constexpr (IsOptional<V>::value) {
        return v ? Write(*v) : Value(nullptr);
    } else if constexpr (Record<V>) {
        return ToJson(v);
    } else if constexpr (std::is_same_v<V, OrderedMap>) {
        Value out = Value::object();
        for (auto& [k, val] : v.Entries()) out[k] = val ? Value(*val) : Value(nullptr);
        return out;
    } else if constexpr (std::is_same_v<V, std::map<std::string, std::string>>) {
        Value out = Value::object();
        for (auto& [k, val] : v) out[k] = val;
        return out;
    } else if constexpr (IsVector<V>::value) {
        Value out = Value::array();
        for (auto& item : v) out.push_back(Write(item));
        return out;
    } else {
        return Value(v);
    }
}

template <class V>
void Read(const Value& in, V& v, const std::string& key) {
    if constexpr (IsOptional<V>::value) {
        if (in.is_null()) {
            v.reset();
        } else {
            typename V::value_type inner{};
            Read(in, inner, key);
            v = std::move(inner);
        }
    } else if constexpr (Record<V>) {
        if (!in.is_object()) Fail(key, "an object", in);
        FromJson(in, v);
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (in.is_null())
            v.clear();
        else if (in.is_string())
            v = in.template get<std::string>();
        else
            Fail(key, "a string", in);
    } else if constexpr (std::is_same_v<V, bool>) {
        if (!in.is_boolean()) Fail(key, "true or false", in);
        v = in.template get<bool>();
    } else if constexpr (std::is_integral_v<V>) {
        if (!in.is_number_integer()) Fail(key, "an integer", in);
        if (in.is_number_unsigned()) {
            auto u = in.template get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<V>::max()))
                Fail(key, "a smaller integer", in);
            v = static_cast<V>(u);
        } else {
            auto s = in.template get<std::int64_t>();
            if (s < static_cast<std::int64_t>(std::numeric_limits<V>::min()) ||
                s > static_cast<std::int64_t>(std::numeric_limits<V>::max()))
                Fail(key, "a smaller integer", in);
            v = static_cast<V>(s);
        }
    } else if constexpr (std::is_floating_point_v<V>) {
        if (!in.is_number()) Fail(key, "a number", in);
        v = in.template get<V>();
    } else if constexpr (std::is_same_v<V, OrderedMap> ||
                         std::is_same_v<V, std::map<std::string, std::string>>) {
        if (!in.is_object()) Fail(key, "an object", in);
        V out;
        for (auto& [k, val] : in.items()) {
            if constexpr (std::is_same_v<V, OrderedMap>) {
                // An ordered map holds absent values, and writes them as null.
                if (val.is_null()) {
                    out.Add(k, std::nullopt);
                    continue;
                }
            }
            if (!val.is_string()) Fail(key + "." + k, "a string", val);
            std::string text = val.template get<std::string>();
            if constexpr (std::is_same_v<V, OrderedMap>)
                out.Add(k, std::move(text));
            else
                out[k] = std::move(text);
        }
        v = std::move(out);
    } else if constexpr (IsVector<V>::value) {
        if (!in.is_array()) Fail(key, "an array", in);
        V out;
        for (auto& item : in) {
            typename V::value_type x{};
            Read(item, x, key + "[]");
            out.push_back(std::move(x));
        }
        v = std::move(out);
    } else {
        static_assert(sizeof(V) == 0, "no JSON form for this member type");
    }
}

}  // namespace detail

namespace detail {
template <class R, class B, class V>
void WriteField(Value& out, const R& record, const FieldSpec<B, V>& f) {
    out[f.key] = Write(record.*(f.member));
}
template <class R, class B, class V>
void WriteField(Value& out, const R& record, const GetterSpec<B, V>& f) {
    out[f.key] = Write((record.*(f.getter))());
}
template <class R, class B, class V>
void ReadField(const Value& json, R& record, const FieldSpec<B, V>& f) {
    auto it = json.find(f.key);
    if (it != json.end()) Read(*it, record.*(f.member), f.key);
}
template <class R, class B, class V>
void ReadField(const Value&, R&, const GetterSpec<B, V>&) {}
}  // namespace detail

template <Record R>
Value ToJson(const R& record) {
    Value out = Value::object();
    std::apply([&](const auto&... f) { (detail::WriteField(out, record, f), ...); }, R::Fields());
    return out;
}

template <Record R>
void FromJson(const Value& json, R& record) {
    if (!json.is_object())
        throw RecordFormatError(std::string("expected an object, got ") + json.type_name());
    std::apply([&](const auto&... f) { (detail::ReadField(json, record, f), ...); }, R::Fields());
}

namespace detail {

// Text straight from the table, without building a document first: the same text ToJson(...).dump()
// gives, at a fraction of the cost (events are written often).
inline void WriteString(std::string& out, std::string_view s) {
    // Text that is not UTF-8 goes to the document writer, which refuses it with its own error.
    if (!Engine::JsonText::AppendString(out, s)) out += Value(std::string(s)).dump();
}
inline void WriteKey(std::string& out, std::string_view key) {
    if (!Engine::JsonText::AppendKey(out, key)) out += Value(std::string(key)).dump() + ':';
}

template <class V>
void WriteText(std::string& out, const V& v);

template <Record R>
void WriteRecordText(std::string& out, const R& record);

template <class V>
void WriteText(std::string& out, const V& v) {
    if constexpr (IsOptional<V>::value) {
        if (v)
            WriteText(out, *v);
        else
            out += "null";
    } else if constexpr (Record<V>) {
        WriteRecordText(out, v);
    } else if constexpr (std::is_same_v<V, std::string>) {
        WriteString(out, v);
    } else if constexpr (std::is_same_v<V, bool>) {
        out += v ? "true" : "false";
    } else if constexpr (std::is_integral_v<V>) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    } else if constexpr (std::is_same_v<V, OrderedMap>) {
        out += '{';
        bool first = true;
        for (auto& [k, val] : v.Entries()) {
            if (!first) out += ',';
            first = false;
            WriteKey(out, k);
            WriteText(out, val);
        }
        out += '}';
    } else if constexpr (std::is_same_v<V, std::map<std::string, std::string>>) {
        out += '{';
        bool first = true;
        for (auto& [k, val] : v) {
            if (!first) out += ',';
            first = false;
            WriteKey(out, k);
            WriteString(out, val);
        }
        out += '}';
    } else if constexpr (IsVector<V>::value) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ',';
            WriteText(out, v[i]);
        }
        out += ']';
    } else {
        out += Value(v).dump();
    }
}

template <class R, class B, class V>
void WriteFieldText(std::string& out, const R& record, const FieldSpec<B, V>& f) {
    WriteKey(out, f.key);
    WriteText(out, record.*(f.member));
}
template <class R, class B, class V>
void WriteFieldText(std::string& out, const R& record, const GetterSpec<B, V>& f) {
    WriteKey(out, f.key);
    WriteText(out, (record.*(f.getter))());
}

template <Record R>
void WriteRecordText(std::string& out, const R& record) {
    out += '{';
    bool first = true;
    std::apply(
        [&](const auto&... f) {
            ((first ? void() : out.push_back(','), first = false, WriteFieldText(out, record, f)), ...);
        },
        R::Fields());
    out += '}';
}

}  // namespace detail

// Compact JSON text, the same as ToJson(record).dump().
template <Record R>
std::string Serialize(const R& record) {
    std::string out;
    out.reserve(256);
    detail::WriteRecordText(out, record);
    return out;
}

// Parse errors and wrong types both throw (nlohmann's parse_error or RecordFormatError).
template <Record R>
R Deserialize(const std::string& text) {
    R record{};
    FromJson(Parse(text), record);
    return record;
}

}  // namespace Qez::Json

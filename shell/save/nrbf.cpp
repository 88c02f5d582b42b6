/*
 * Writes one object of Boolean and Int32 members as a closed run of records (header, library,
 * class with its values, end mark) and reads such a run back. WriteObject() checks its values,
 * then appends through Writer. ReadObject() walks the same order through Reader, comparing names
 * and types with the expected class, and gives nothing on a mismatch. The two functions mirror
 * each other, so a change to the layout must be made in both.
 */
#include "shell/save/nrbf.h"

#include <cstddef>
#include <cstring>
#include <limits>

namespace Tablewise::Nrbf {
namespace {

// RecordTypeEnum
constexpr std::uint8_t kSerializedStreamHeader = 0;
constexpr std::uint8_t kClassWithMembersAndTypes = 5;
constexpr std::uint8_t kMessageEnd = 11;
constexpr std::uint8_t kBinaryLibrary = 12;

// BinaryTypeEnum
constexpr std::uint8_t kBinaryTypePrimitive = 0;

constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;
constexpr std::int32_t kNoHeaders = -1;

class Writer {
public:
    void Byte(std::uint8_t v) { _out.push_back(v); }

    void Int32(std::int32_t v) {
        // Shifting the unsigned copy gives plain low-byte-first output for negatives too: 258
        // becomes 02 01 00 00 and -1 becomes FF FF FF FF.
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) _out.push_back(static_cast<std::uint8_t>(u >> shift));
    }

    // LengthPrefixedString: byte count as 7-bit groups, low group first, then the UTF-8 bytes.
    void String(std::string_view s) {
        // The same ceiling Reader::String() accepts; it also keeps the narrowing below lossless.
        if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw WriteError("string too long for a length-prefixed string");
        auto n = static_cast<std::uint32_t>(s.size());
        // The high bit says another group follows. 300 writes AC (its low seven bits, 2C, plus the
        // flag), then 02.
        while (n >= 0x80) {
            _out.push_back(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        _out.push_back(static_cast<std::uint8_t>(n));
        _out.insert(_out.end(), s.begin(), s.end());
    }

    // Moves the buffer out, so this is the writer's last call.
    std::vector<std::uint8_t> Take() { return std::move(_out); }

private:
    std::vector<std::uint8_t> _out;
};

// Every read checks the bytes left first; a failed read leaves the reader failed for good.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    bool Failed() const { return _failed; }
    bool AtEnd() const { return _pos == _bytes.size(); }

    // Zero on failure is also a valid byte, and even equals the header's record type, so an empty
    // input passes that comparison. Failed() is what tells the two apart.
    std::uint8_t Byte() {
        if (!Need(1)) return 0;
        return _bytes[_pos++];
    }

    std::int32_t Int32() {
        if (!Need(4)) return 0;
        std::uint32_t u = 0;
        // Widened before the shift, so a top byte of 80 or more does not run into an int's sign
        // bit.
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(_bytes[_pos++]) << (8 * i);
        return static_cast<std::int32_t>(u);
    }

    // The string's bytes as a view into the input; empty and failed when the prefix is malformed or
    // claims more bytes than are left.
    std::string_view String() {
        std::uint32_t length = 0;
        // AC 02 gives 2C + (2 << 7) = 44 + 256 = 300. The longest prefix is five bytes, and FF FF
        // FF FF 07 gives 2^31 - 1.
        for (int i = 0;; ++i) {
            const std::uint8_t b = Byte();
            if (_failed) return {};
            if (i == 4) {
                // The fifth group holds bits 28..30 only; anything more is over 2^31 - 1 or a sixth byte.
                if (b > 0x07) {
                    Fail();
                    return {};
                }
                length |= static_cast<std::uint32_t>(b) << 28;
                break;
            }
            length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        if (!Need(length)) return {};
        // No copy is made: the view is valid only while the input bytes are.
        std::string_view s(reinterpret_cast<const char*>(_bytes.data() + _pos), length);
        _pos += length;
        return s;
    }

    // A read that is in range but holds the wrong thing.
    void Fail() { _failed = true; }

private:
    bool Need(std::size_t n) {
        // Compared with the bytes left rather than as _pos + n, which could wrap. _pos does not
        // pass the size, so the subtraction cannot underflow. A need of 0 succeeds at the very
        // end, as for an empty string.
        if (_failed || n > _bytes.size() - _pos) {
            _failed = true;
            return false;
        }
        return true;
    }

    std::span<const std::uint8_t> _bytes;
    std::size_t _pos = 0;
    bool _failed = false;
};

bool Matches(const Value& value, PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
            return std::holds_alternative<bool>(value);
        case PrimitiveType::Int32:
            return std::holds_alternative<std::int32_t>(value);
    }
    // Reached when a member's type is a number outside the enum; WriteObject() then throws.
    return false;
}

}  // namespace

std::vector<std::uint8_t> WriteObject(std::string_view libraryName, const ClassInfo& cls,
                                      std::span<const Value> values) {
    // Checked before a byte is written. The type bytes come from the class but the values are
    // encoded by what they hold, so a mismatch would shift everything after it for the reader.
    if (values.size() != cls.Members.size()) throw WriteError("value count differs from member count");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!Matches(values[i], cls.Members[i].Type)) throw WriteError("value type differs from member type");
    }

    Writer w;
    w.Byte(kSerializedStreamHeader);
    w.Int32(kRootObjectId);
    w.Int32(kNoHeaders);
    w.Int32(kMajorVersion);
    w.Int32(kMinorVersion);

    w.Byte(kBinaryLibrary);
    w.Int32(kLibraryId);
    w.String(libraryName);

    w.Byte(kClassWithMembersAndTypes);
    // Must repeat the header's root id, which is how the reader knows this is the root object.
    w.Int32(kRootObjectId);
    w.String(cls.Name);
    w.Int32(static_cast<std::int32_t>(cls.Members.size()));
    // Three separate passes: all names, then one kind byte per member, then one primitive type
    // byte per member. Boolean and Int32 members thus give name, name, kind, kind, type, type.
    for (const MemberInfo& m : cls.Members) w.String(m.Name);
    for (std::size_t i = 0; i < cls.Members.size(); ++i) w.Byte(kBinaryTypePrimitive);
    for (const MemberInfo& m : cls.Members) w.Byte(static_cast<std::uint8_t>(m.Type));
    // Ties the class to the library record above, so that record has to come first.
    w.Int32(kLibraryId);

    for (const Value& v : values) {
        if (const bool* b = std::get_if<bool>(&v)) {
            w.Byte(*b ? 1 : 0);
        } else {
            w.Int32(std::get<std::int32_t>(v));
        }
    }

    w.Byte(kMessageEnd);
    return w.Take();
}

std::optional<std::vector<Value>> ReadObject(std::span<const std::uint8_t> bytes, const ClassInfo& expected) {
    Reader r(bytes);
    // Failure sticks and later reads return zero or empty, so several fields can be read in a row
    // before one test of Failed().
    auto fail = [&r] { r.Fail(); };

    // SerializationHeaderRecord. The header id only matters to remoting headers, which a closed record
    // sequence cannot carry anyway, so it is not checked.
    if (r.Byte() != kSerializedStreamHeader) fail();
    const std::int32_t rootId = r.Int32();
    (void)r.Int32();
    if (r.Int32() != kMajorVersion) fail();
    if (r.Int32() != kMinorVersion) fail();
    if (r.Failed()) return std::nullopt;

    // BinaryLibrary: its name is skipped, only its id is kept to match the class record.
    if (r.Byte() != kBinaryLibrary) fail();
    const std::int32_t libraryId = r.Int32();
    (void)r.String();
    if (r.Failed()) return std::nullopt;

    // ClassWithMembersAndTypes, checked against the expected class as it is read.
    if (r.Byte() != kClassWithMembersAndTypes) fail();
    // Any root id but zero is accepted, not just the one WriteObject() uses, as long as both
    // records agree.
    if (r.Int32() != rootId || rootId == 0) fail();
    if (r.String() != expected.Name) fail();
    // The loops below run over the expected members, so a count from the input does not size a
    // loop or an allocation.
    if (r.Int32() != static_cast<std::int32_t>(expected.Members.size())) fail();
    if (r.Failed()) return std::nullopt;
    for (const MemberInfo& m : expected.Members) {
        if (r.String() != m.Name) fail();
        if (r.Failed()) return std::nullopt;
    }
    for (std::size_t i = 0; i < expected.Members.size(); ++i) {
        if (r.Byte() != kBinaryTypePrimitive) fail();
    }
    for (const MemberInfo& m : expected.Members) {
        if (r.Byte() != static_cast<std::uint8_t>(m.Type)) fail();
    }
    if (r.Int32() != libraryId) fail();
    if (r.Failed()) return std::nullopt;

    std::vector<Value> values;
    values.reserve(expected.Members.size());
    for (const MemberInfo& m : expected.Members) {
        switch (m.Type) {
            case PrimitiveType::Boolean: {
                const std::uint8_t b = r.Byte();
                // Stricter than "non-zero is true": 2 and above reject the whole input.
                if (b > 1) fail();
                values.emplace_back(b == 1);
                break;
            }
            case PrimitiveType::Int32:
                values.emplace_back(r.Int32());
                break;
        }
        if (r.Failed()) return std::nullopt;
    }

    if (r.Byte() != kMessageEnd) fail();
    // Bytes left after the end mark also reject the input, so a valid object with a tail gives
    // nothing.
    if (r.Failed() || !r.AtEnd()) return std::nullopt;
    return values;
}

}  // namespace Tablewise::Nrbf

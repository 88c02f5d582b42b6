/*
 * Turns vectors into tagged little-endian floats and back. Serialize copies a vector into its
 * surrogate and appends one field per component with PutFloat. Deserialize starts from zeros, lets
 * ReadFloats walk the message through a bounds-checked Reader, and converts the filled surrogate
 * back. Malformed input surfaces as ProtoFormatError, so no partly read vector is returned.
 */
#include "shell/save/proto_serializer.h"

#include <bit>
#include <cstring>

namespace Tablewise {

namespace {

enum WireType : std::uint8_t { Varint = 0, Fixed64 = 1, LengthDelimited = 2, Fixed32 = 5 };

// The key takes a single byte, which holds only for field numbers up to 15. Field 2 gives (2 << 3)
// | 5 = 0x15, and 1.0f follows as 00 00 80 3F.
void PutFloat(std::vector<std::uint8_t>& out, int field, float value) {
    out.push_back(static_cast<std::uint8_t>((field << 3) | Fixed32));
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Cursor over borrowed bytes, which must outlive it. _at never passes the end, because each
// advance is checked by Need first.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}
    bool AtEnd() const { return _at == _bytes.size(); }

    std::uint64_t Varint() {
        std::uint64_t value = 0;
        // Seven bits per byte, lowest group first: 88 01 gives 8 + (1 << 7) = 136. The shift
        // reaches 63 on the tenth byte, where only its lowest bit still fits.
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t byte = Byte();
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
        throw ProtoFormatError("a varint longer than ten bytes");
    }
    float Float() {
        Need(4);
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(_bytes[_at + i]) << (8 * i);
        _at += 4;
        return std::bit_cast<float>(bits);
    }
    void Skip(std::uint64_t count) {
        Need(count);
        _at += static_cast<std::size_t>(count);
    }

private:
    std::uint8_t Byte() {
        Need(1);
        return _bytes[_at++];
    }
    void Need(std::uint64_t count) const {
        // Compared with the bytes left rather than as _at + count, which a huge length from the
        // message could wrap around.
        if (count > _bytes.size() - _at) throw ProtoFormatError("the message ends inside a field");
    }
    std::span<const std::uint8_t> _bytes;
    std::size_t _at = 0;
};

// Reads float fields 1..N into `values`; other fields are skipped by their wire type.
template <std::size_t N>
void ReadFloats(std::span<const std::uint8_t> bytes, float (&values)[N]) {
    Reader reader(bytes);
    // Fields may come in any order, and the last of a repeated field wins. An empty message leaves
    // the caller's values as they were.
    while (!reader.AtEnd()) {
        const std::uint64_t key = reader.Varint();
        const std::uint64_t field = key >> 3;
        const auto wire = static_cast<std::uint8_t>(key & 7);
        if (field == 0) throw ProtoFormatError("field number 0");
        if (field <= N && wire == Fixed32) {
            values[field - 1] = reader.Float();
            continue;
        }
        if (field <= N) throw ProtoFormatError("a vector component that is not a 32-bit float");
        // Only fields above N get here, such as Z when a Vector3 message is read as a Vector2.
        switch (wire) {
            case Varint:
                reader.Varint();
                break;
            case Fixed64:
                reader.Skip(8);
                break;
            case LengthDelimited:
                // The inner call consumes the length prefix, then Skip passes over that many
                // bytes.
                reader.Skip(reader.Varint());
                break;
            case Fixed32:
                reader.Skip(4);
                break;
            default:
                throw ProtoFormatError("an unknown wire type");
        }
    }
}

}  // namespace

std::vector<std::uint8_t> ProtoSerializer::Serialize(Engine::Vector2 value) {
    const Vector2Surrogate s(value);
    std::vector<std::uint8_t> out;
    PutFloat(out, 1, s.X);
    PutFloat(out, 2, s.Y);
    return out;
}

std::vector<std::uint8_t> ProtoSerializer::Serialize(Engine::Vector3 value) {
    const Vector3Surrogate s(value);
    std::vector<std::uint8_t> out;
    PutFloat(out, 1, s.X);
    PutFloat(out, 2, s.Y);
    PutFloat(out, 3, s.Z);
    return out;
}

template <>
Engine::Vector2 ProtoSerializer::Deserialize<Engine::Vector2>(std::span<const std::uint8_t> bytes) {
    float v[2] = {0, 0};
    ReadFloats(bytes, v);
    Vector2Surrogate s;
    s.X = v[0];
    s.Y = v[1];
    return s;
}

template <>
Engine::Vector3 ProtoSerializer::Deserialize<Engine::Vector3>(std::span<const std::uint8_t> bytes) {
    float v[3] = {0, 0, 0};
    ReadFloats(bytes, v);
    Vector3Surrogate s;
    s.X = v[0];
    s.Y = v[1];
    s.Z = v[2];
    return s;
}

}  // namespace Tablewise

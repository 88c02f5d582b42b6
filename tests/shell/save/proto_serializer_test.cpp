#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "shell/save/proto_serializer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Tablewise::ProtoFormatError;
using Tablewise::ProtoSerializer;

TEST(ProtoSerializerTest, VectorsAsFixedFloatFieldsZerosIncluded) {
    // Field 1, 2, 3 with wire type 5; 1.0f is 0x3F800000, -2.5f is 0xC0200000.
    EXPECT_EQ(
        ProtoSerializer::Serialize(Engine::Vector3(1.0f, 0.0f, -2.5f)),
        (Bytes{0x0D, 0x00, 0x00, 0x80, 0x3F, 0x15, 0x00, 0x00, 0x00, 0x00, 0x1D, 0x00, 0x00, 0x20, 0xC0}));
    EXPECT_EQ(ProtoSerializer::Serialize(Engine::Vector2(0.0f, 0.0f)),
              (Bytes{0x0D, 0x00, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x00}));
    std::ostringstream stream;
    EXPECT_EQ(&ProtoSerializer::Serialize(stream, Engine::Vector2(1.0f, 1.0f)), &stream);
    EXPECT_EQ(stream.str().size(), 10u);
}

TEST(ProtoSerializerTest, RoundTripAndTolerantReading) {
    const Engine::Vector3 v(0.1f, -7.25f, 1e30f);
    EXPECT_EQ(ProtoSerializer::Deserialize<Engine::Vector3>(ProtoSerializer::Serialize(v)), v);
    EXPECT_EQ(
        ProtoSerializer::Deserialize<Engine::Vector2>(ProtoSerializer::Serialize(Engine::Vector2(3, 4))),
        Engine::Vector2(3, 4));
    // Missing fields read as zero; unknown ones (a varint, a text) are skipped.
    EXPECT_EQ(ProtoSerializer::Deserialize<Engine::Vector3>(
                  Bytes{0x20, 0x96, 0x01, 0x2A, 0x02, 'h', 'i', 0x15, 0x00, 0x00, 0x80, 0x3F}),
              Engine::Vector3(0, 1, 0));
    EXPECT_EQ(ProtoSerializer::Deserialize<Engine::Vector2>(Bytes{}), Engine::Vector2(0, 0));
}

TEST(ProtoSerializerTest, MalformedMessagesThrow) {
    const Bytes good = ProtoSerializer::Serialize(Engine::Vector3(1, 2, 3));
    for (std::size_t length = 1; length < good.size(); ++length) {
        if (length % 5 == 0) continue;  // whole fields: a shorter message, still valid
        EXPECT_THROW(
            ProtoSerializer::Deserialize<Engine::Vector3>(Bytes(good.begin(), good.begin() + length)),
            ProtoFormatError)
            << length;
    }
    for (const Bytes& bad : {Bytes{0x08, 0x01},                          // a component as a varint
                             Bytes{0x2A, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},  // a text far past the end
                             Bytes{0x07, 0x00},                          // field 0
                             Bytes{0x23},                                // a group
                             Bytes(11, 0xFF)}) {                         // an endless varint
        EXPECT_THROW(ProtoSerializer::Deserialize<Engine::Vector3>(bad), ProtoFormatError);
    }
}

}  // namespace

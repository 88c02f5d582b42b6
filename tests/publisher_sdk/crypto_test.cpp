/*
 * Pins down the SDK's encrypted message format and how each layer reports failure. A message is a
 * 12-byte nonce, the ciphertext and a 16-byte tag, optionally with a readable header in front. The
 * byte-level calls return an optional that is empty on failure and write the reason to the log.
 * The text calls wrap the same frame in Base64 and return empty text on failure, except that
 * malformed Base64 throws, which is why the decoder's strictness is tested here too.
 */
#include <gtest/gtest.h>

#include "publisher_sdk/crypto/base64.h"
#include "publisher_sdk/crypto/crpyto.h"
#include "sdk_world.h"

using namespace Qez::Crypto;

namespace {

// Two digits make one byte, so "fe" becomes 254. Meant for constants with an even number of
// digits; an odd last digit would become a byte of its own.
Bytes Hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// 32 one-byte characters, which makes the 256 bits the cipher asks for.
const std::string kKey = "0123456789abcdefghijklmnopqrstuv";

}  // namespace

// AES-256-GCM with a 96-bit IV and no associated data: the published test case with the
// feffe992... key, framed as nonce, ciphertext and tag.
TEST(SdkCipher, PublishedVectorFramedAsNonceCiphertextTag) {
    Engine::Testing::TestWorld world;
    Bytes key = Hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    Bytes nonce = Hex("cafebabefacedbaddecaf888");
    Bytes plain =
        Hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
            "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255");
    Bytes cipher =
        Hex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
            "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad");
    Bytes tag = Hex("b094dac5d93471bdec1a502270e3cc6c");
    // 12 + 64 + 16 = 92 bytes. The order has to match what InternalDecrypt cuts apart.
    Bytes wire = nonce;
    wire.insert(wire.end(), cipher.begin(), cipher.end());
    wire.insert(wire.end(), tag.begin(), tag.end());

    auto opened = Crpyto::InternalDecrypt(wire, key);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, plain);

    // Our own output has the same frame: nonce, ciphertext of the plaintext's length, tag.
    auto sealed = Crpyto::InternalEncrypt(plain, key);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->size(), 12 + plain.size() + 16);
    // Comparing the optional with the bytes fails cleanly when decryption gives nothing, with no
    // dereference of an empty value.
    EXPECT_EQ(Crpyto::InternalDecrypt(*sealed, key), plain);
}

TEST(SdkCipher, RoundTripFreshNonceAndEmptyText) {
    Engine::Testing::TestWorld world;
    // Contains letters outside ASCII on purpose; the size check below counts bytes, not
    // characters.
    std::string text = R"({"event_id":"x","é":"ü"})";
    std::string a = Crpyto::Encrypt(text, kKey);
    std::string b = Crpyto::Encrypt(text, kKey);
    EXPECT_NE(a, b) << "a fresh nonce each time";
    EXPECT_EQ(Crpyto::Decrypt(a, kKey), text);
    EXPECT_EQ(Crpyto::Decrypt(b, kKey), text);
    EXPECT_EQ(Base64Decode(a).size(), 12 + text.size() + 16);

    // Empty in, empty out, and the key is not even looked at (it is not set in this world).
    EXPECT_EQ(Crpyto::Encrypt(""), "");
    EXPECT_EQ(Crpyto::Decrypt(""), "");
    EXPECT_EQ(world.Log().Count("Key needs to be"), 0u);
    // Without a key argument the configured key is used. Unlike the empty text above, this input
    // needs one.
    EXPECT_EQ(Crpyto::Encrypt("x"), "") << "no configured key: no encryption";
    EXPECT_TRUE(world.Log().Contains("[ERROR]Qez/: Key needs to be 256 bit!"));
}

TEST(SdkCipher, WrongKeyLengthTamperingAndOtherAssociatedData) {
    Engine::Testing::TestWorld world;
    Bytes key(kKey.begin(), kKey.end());
    Bytes message = {'h', 'e', 'l', 'l', 'o'};
    // 31 and 33 lie on either side of the required 32 bytes. The log is cleared for each size so
    // that an earlier message cannot satisfy the check.
    for (std::size_t size : {0u, 16u, 31u, 33u}) {
        world.Log().Clear();
        EXPECT_FALSE(Crpyto::InternalEncrypt(message, Bytes(size, 1))) << size;
        EXPECT_TRUE(world.Log().Contains("Key needs to be 256 bit!"));
    }
    // The byte layer treats an empty message as an error even with a good key, whereas the text
    // layer returns early with empty text.
    EXPECT_FALSE(Crpyto::InternalEncrypt({}, key));
    EXPECT_TRUE(world.Log().Contains("Invalid message!"));

    Bytes sealed = *Crpyto::InternalEncrypt(message, key);
    // The sealed message has 12 + 5 + 16 = 33 bytes, and one bit is flipped in each in turn. This
    // covers nonce, ciphertext and tag, and a change in any of them must be rejected.
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        Bytes tampered = sealed;
        tampered[i] ^= 0x20;
        world.Log().Clear();
        EXPECT_FALSE(Crpyto::InternalDecrypt(tampered, key)) << "byte " << i;
        EXPECT_TRUE(world.Log().Contains("Qez/InternalDecrypt:")) << "byte " << i;
    }
    Bytes truncated(sealed.begin(), sealed.end() - 1);
    EXPECT_FALSE(Crpyto::InternalDecrypt(truncated, key));
    Bytes otherKey = key;
    otherKey[0] ^= 1;
    EXPECT_FALSE(Crpyto::InternalDecrypt(sealed, otherKey));

    // A non-secret payload goes in front and is authenticated.
    Bytes header = {9, 9, 9};
    // The header travels unencrypted, so the receiver has to know its length: the 3 given to
    // InternalDecrypt. Changing one header byte must fail although the ciphertext is untouched.
    Bytes withHeader = *Crpyto::InternalEncrypt(message, key, header);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), withHeader.begin()));
    EXPECT_EQ(Crpyto::InternalDecrypt(withHeader, key, 3), message);
    withHeader[0] = 8;
    EXPECT_FALSE(Crpyto::InternalDecrypt(withHeader, key, 3));
}

TEST(SdkCipher, DecryptOfNonBase64Throws) {
    Engine::Testing::TestWorld world;
    EXPECT_THROW(Crpyto::Decrypt("not base64!", kKey), Base64FormatError);
    // Four Base64 characters are three bytes, so the rest is still well-formed but has lost the
    // start of its nonce.
    EXPECT_EQ(Crpyto::Decrypt(Crpyto::Encrypt("abc", kKey).substr(4), kKey), "")
        << "a valid Base64 text that does not authenticate is empty, not a throw";
}

TEST(SdkBase64, StrictCanonicalForm) {
    struct Row {
        std::string text;
        std::optional<std::string> bytes;
    };
    // An empty optional means the text must be refused. "Zg==" and "Zh==" would both give the byte
    // for "f", as they differ only in bits that padding leaves unused; refusing the second keeps
    // one text for each byte string.
    const Row rows[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYmFy", "foobar"},
        {"+/+/", "\xfb\xff\xbf"},
        {"Zg", std::nullopt},     // no padding
        {"Zg=", std::nullopt},    // short padding
        {"Zh==", std::nullopt},   // spare bits set
        {"Zm9=", std::nullopt},   // spare bits set
        {"Zm 9v", std::nullopt},  // white space
        {"Zm9v\n", std::nullopt},
        {"Zg==Zm9v", std::nullopt},  // padding inside
        {"Z===", std::nullopt},
        {"Zm-_", std::nullopt},  // URL alphabet
        {"====", std::nullopt},
    };
    for (const Row& row : rows) {
        if (row.bytes) {
            Bytes decoded = Base64Decode(row.text);
            EXPECT_EQ(std::string(decoded.begin(), decoded.end()), *row.bytes) << row.text;
            // Encoding again must give the very same text, which holds only if no other spelling
            // is accepted.
            EXPECT_EQ(Base64Encode(decoded), row.text);
        } else {
            EXPECT_THROW(Base64Decode(row.text), Base64FormatError) << row.text;
        }
    }
}

#pragma once
// The payload cipher: AES-256-GCM with a fresh 96-bit nonce and a 128-bit tag. Wire form: Base64 of
// nonce, ciphertext and tag, with nothing authenticated besides. The key is configuration (the
// settings' CipherKey) and is never logged.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Qez::Crypto {

using Bytes = std::vector<std::uint8_t>;

struct Crpyto {
    static constexpr int NonceBitSize = 96;
    static constexpr int MacBitSize = 128;
    static constexpr int KeyBitSize = 256;

    // The configured key.
    static std::string Key();

    // Empty for empty input (without looking at the key) and when encryption failed.
    static std::string Encrypt(const std::string& rawData);
    static std::string Encrypt(const std::string& rawData, const std::string& key);
    // Empty for empty input and when the payload does not authenticate; throws Base64FormatError for
    // a text that is not Base64.
    static std::string Decrypt(const std::string& base64Encoded);
    static std::string Decrypt(const std::string& base64Encoded, const std::string& key);

    // A given non-secret payload goes in front of the nonce and is authenticated as associated data.
    static std::optional<Bytes> InternalEncrypt(const Bytes& rawMessage, const Bytes& key,
                                                const Bytes& nonSecretPayload = {});
    // Skips `nonSecretPayloadLength` leading bytes (authenticated as associated data).
    static std::optional<Bytes> InternalDecrypt(const Bytes& encryptedMessage, const Bytes& key,
                                                int nonSecretPayloadLength = 0);
};

}  // namespace Qez::Crypto

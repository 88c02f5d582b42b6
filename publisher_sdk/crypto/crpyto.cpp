/*
 * Encrypts and decrypts text through OpenSSL's EVP interface. The string overloads supply the
 * configured key where none is given and translate between text, bytes and Base64; the Internal
 * pair does the cipher work on one buffer laid out as optional clear prefix, nonce, ciphertext,
 * tag. Both directions must agree on that layout and on the prefix length. Each message gets its
 * own cipher context, so no cipher state carries over.
 */
#include "publisher_sdk/crypto/crpyto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

#include "publisher_sdk/components/log.h"
#include "publisher_sdk/crypto/base64.h"
#include "publisher_sdk/data/settings.h"

namespace Qez::Crypto {

namespace {

using Components::Log;
// In bytes: 96 / 8 = 12 for the nonce, 128 / 8 = 16 for the tag and 256 / 8 = 32 for the key.
constexpr std::size_t kNonceBytes = Crpyto::NonceBitSize / 8;
constexpr std::size_t kTagBytes = Crpyto::MacBitSize / 8;
constexpr std::size_t kKeyBytes = Crpyto::KeyBitSize / 8;

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Marks the failures that InternalDecrypt turns into nullopt; its catch takes this type alone.
class AuthenticationError : public std::runtime_error {
public:
    AuthenticationError()
        : std::runtime_error("The payload did not authenticate (wrong key or altered data)") {}
};

bool CheckKey(const Bytes& key) {
    if (key.size() == kKeyBytes) return true;
    Log::Instance().Error("Key needs to be " + std::to_string(Crpyto::KeyBitSize) + " bit!");
    return false;
}

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

}  // namespace

std::string Crpyto::Key() {
    return Data::Settings::Instance().CipherKey;
}

std::string Crpyto::Encrypt(const std::string& rawData) {
    if (rawData.empty()) return "";
    return Encrypt(rawData, Key());
}

std::string Crpyto::Encrypt(const std::string& rawData, const std::string& key) {
    if (rawData.empty()) return "";
    auto out = InternalEncrypt(ToBytes(rawData), ToBytes(key));
    return out ? Base64Encode(*out) : "";
}

std::string Crpyto::Decrypt(const std::string& base64Encoded) {
    if (base64Encoded.empty()) return "";
    return Decrypt(base64Encoded, Key());
}

std::string Crpyto::Decrypt(const std::string& base64Encoded, const std::string& key) {
    if (base64Encoded.empty()) return "";
    // A Base64FormatError from here passes through to the caller, unlike a failed authentication,
    // which becomes an empty string.
    Bytes wire = Base64Decode(base64Encoded);
    auto plain = InternalDecrypt(wire, ToBytes(key));
    return plain ? std::string(plain->begin(), plain->end()) : "";
}

std::optional<Bytes> Crpyto::InternalEncrypt(const Bytes& rawMessage, const Bytes& key,
                                             const Bytes& nonSecretPayload) {
    if (!CheckKey(key)) return std::nullopt;
    if (rawMessage.empty()) {
        Log::Instance().Error("Invalid message!");
        return std::nullopt;
    }
    // Sized once, so the pointers below stay valid. A 5-byte message without a prefix takes 12 + 5
    // + 16 = 33 bytes, which is 44 Base64 characters.
    Bytes out(nonSecretPayload.size() + kNonceBytes + rawMessage.size() + kTagBytes);
    std::copy(nonSecretPayload.begin(), nonSecretPayload.end(), out.begin());
    std::uint8_t* nonce = out.data() + nonSecretPayload.size();
    std::uint8_t* cipher = nonce + kNonceBytes;
    // GCM breaks down when a nonce repeats under one key, so a failed random source ends the call
    // instead of going on with the zero-filled bytes.
    if (RAND_bytes(nonce, kNonceBytes) != 1) return std::nullopt;

    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The nonce length has to be set after the cipher is chosen and before the nonce is read.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1)
        return std::nullopt;
    // A null output pointer makes OpenSSL authenticate these bytes without encrypting them; this
    // must come before the message.
    if (!nonSecretPayload.empty() && EVP_EncryptUpdate(ctx.get(), nullptr, &len, nonSecretPayload.data(),
                                                       static_cast<int>(nonSecretPayload.size())) != 1)
        return std::nullopt;
    if (EVP_EncryptUpdate(ctx.get(), cipher, &len, rawMessage.data(), static_cast<int>(rawMessage.size())) !=
        1)
        return std::nullopt;
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + len, &tail) != 1) return std::nullopt;
    // The tag can be fetched only after EVP_EncryptFinal_ex.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, cipher + rawMessage.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<Bytes> Crpyto::InternalDecrypt(const Bytes& encryptedMessage, const Bytes& key,
                                             int nonSecretPayloadLength) {
    if (!CheckKey(key)) return std::nullopt;
    if (encryptedMessage.empty()) {
        Log::Instance().Error("Invalid message!");
        return std::nullopt;
    }
    std::size_t skip = static_cast<std::size_t>(std::max(0, nonSecretPayloadLength));
    try {
        // Without a prefix, anything under 12 + 16 = 28 bytes is refused; the check also keeps the
        // subtraction for cipherSize from wrapping below zero.
        if (encryptedMessage.size() < skip + kNonceBytes + kTagBytes) throw AuthenticationError();
        const std::uint8_t* nonce = encryptedMessage.data() + skip;
        const std::uint8_t* cipher = nonce + kNonceBytes;
        std::size_t cipherSize = encryptedMessage.size() - skip - kNonceBytes - kTagBytes;
        Bytes plain(cipherSize);
        Ctx ctx(EVP_CIPHER_CTX_new());
        int len = 0;
        // A set-up failure throws a plain runtime_error, which the catch below does not take, so
        // it reaches the caller.
        if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1)
            throw std::runtime_error("The cipher could not start");
        if (skip > 0 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, encryptedMessage.data(), static_cast<int>(skip)) != 1)
            throw AuthenticationError();
        if (cipherSize > 0 &&
            EVP_DecryptUpdate(ctx.get(), plain.data(), &len, cipher, static_cast<int>(cipherSize)) != 1)
            throw AuthenticationError();
        if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes,
                                const_cast<std::uint8_t*>(cipher + cipherSize)) != 1)
            throw AuthenticationError();
        int tail = 0;
        // Here the tag is compared; until this succeeds the bytes in plain are unverified and must
        // not be used.
        if (EVP_DecryptFinal_ex(ctx.get(), plain.data() + len, &tail) != 1) throw AuthenticationError();
        return plain;
    } catch (const AuthenticationError& e) {
        Log::Instance().Exception(e, "InternalDecrypt");
        return std::nullopt;
    }
}

}  // namespace Qez::Crypto

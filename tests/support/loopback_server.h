#pragma once
// A small HTTP(S) server on 127.0.0.1 for tests that talk to services: one path prefix per service,
// scripted answers (status, delay, body; encrypted with the run's key, or with a broken tag), and every
// request kept as it arrived (headers, raw body, form fields, and the decrypted text when a key is set).
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

struct FormField {
    std::string content;
    std::string fileName;
    std::string contentType;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;  // names in lower case
    std::string body;                                 // raw, as it arrived
    std::map<std::string, FormField> form;            // multipart fields by name
    // The Base64 payload (the raw body, or the form field "data") decrypted with the server's key.
    std::optional<std::string> plaintext;

    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

struct ScriptedAnswer {
    int status = 200;
    // Sent as it is, unless `encrypt` is set.
    std::string body;
    // When set, the body is this text encrypted with the server's key.
    std::optional<std::string> encrypt;
    // With `encrypt`: flip a bit of the authentication tag.
    bool badTag = false;
    std::chrono::milliseconds delay{0};
    std::string contentType = "text/plain";
    // Extra answer headers, for example a redirect's "Location".
    std::vector<std::pair<std::string, std::string>> headers;
};

// Answers with a body sent as it is.
inline ScriptedAnswer Reply(int status, std::string body, std::chrono::milliseconds delay = {}) {
    ScriptedAnswer a;
    a.status = status;
    a.body = std::move(body);
    a.delay = delay;
    return a;
}
// A 200 whose body is `plaintext` encrypted with the server's key (its tag broken when asked).
inline ScriptedAnswer EncryptedReply(std::string plaintext, bool badTag = false) {
    ScriptedAnswer a;
    a.encrypt = std::move(plaintext);
    a.badTag = badTag;
    return a;
}

class LoopbackServer {
public:
    // HTTPS uses a certificate for 127.0.0.1 signed by a CA made for this server (see CaFile).
    explicit LoopbackServer(bool https = false);
    ~LoopbackServer();
    // Stops serving and joins the server's threads (a test that forks wants no other thread running).
    void Stop();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return _port; }
    // "http://127.0.0.1:<port>" (or https).
    std::string BaseUrl() const;
    // BaseUrl() + "/" + prefix: the base address of one service.
    std::string ServiceUrl(const std::string& prefix) const;
    // The PEM file of the CA that signed the server's certificate (HTTPS only).
    const std::string& CaFile() const { return _caFile; }

    // A 32-character key: requests are decrypted with it and `encrypt` answers made with it.
    void SetKey(std::string key);
    // Queues an answer for requests whose path starts with "/" + prefix. Each answer serves one
    // request; the last one of a prefix goes on serving until another is queued. The longest matching prefix
    // wins; a path without one gets 404.
    void Script(const std::string& prefix, ScriptedAnswer answer);
    // Drops what is queued for the prefix: from now on every request there gets this answer.
    void Replace(const std::string& prefix, ScriptedAnswer answer);

    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;
    void ClearRequests();

    // The wire form: Base64 of nonce, ciphertext and tag (AES-256-GCM, no associated data).
    static std::string Encrypt(const std::string& key, const std::string& plaintext, bool badTag = false);
    static std::optional<std::string> Decrypt(const std::string& key, const std::string& wire);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    int _port = 0;
    bool _https = false;
    std::string _caFile;
};

}  // namespace TestSupport

/*
 * Runs an HTTP or HTTPS listener on its own thread and turns queued answers into responses while
 * keeping a record of what came in. The constructor binds the port and starts the thread; a
 * request then goes through Handle, which decrypts and records it, asks Take for an answer, waits
 * out its delay and sends it. Test code and handler threads meet in Impl, whose mutex guards the
 * key, the scripts, the records and the stop flag. Stop wakes delayed handlers before it joins the
 * thread, and the destructor runs it before Impl goes away.
 */
#include "support/loopback_server.h"

#include "support/test_pki.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace TestSupport {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Base64(const unsigned char* data, std::size_t size) {
    // Base64 turns each started group of 3 bytes into 4 characters, so 28 bytes need 4 * (30 / 3)
    // = 40. EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> Unbase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so the length has to be cut by hand:
    // "QQ==" reports 3 bytes, has 2 pads and leaves 1.
    std::size_t pad = 0;
    if (text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

}  // namespace

// Gives an empty string for a missing header, so HasHeader is needed to tell that from an empty
// value. Of a repeated header it returns one value.
std::string RecordedRequest::Header(const std::string& name) const {
    auto it = headers.find(Lower(name));
    return it == headers.end() ? std::string() : it->second;
}
bool RecordedRequest::HasHeader(const std::string& name) const {
    return headers.count(Lower(name)) > 0;
}

struct LoopbackServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::string key;
    struct Queued {
        ScriptedAnswer answer;
        bool served = false;
    };
    std::map<std::string, std::deque<Queued>> scripts;
    std::vector<RecordedRequest> requests;
    std::unique_ptr<TestPki> pki;

    std::optional<ScriptedAnswer> Take(const std::string& path) {
        std::lock_guard lock(mutex);
        std::deque<Queued>* best = nullptr;
        std::size_t bestLength = 0;
        for (auto& [prefix, queue] : scripts) {
            std::string full = "/" + prefix;
            if (path.rfind(full, 0) == 0 && full.size() >= bestLength && !queue.empty()) {
                best = &queue;
                bestLength = full.size();
            }
        }
        if (!best) return std::nullopt;
        // An answer serves once; the last one of a prefix goes on serving until another is queued.
        if (best->front().served && best->size() > 1) best->pop_front();
        // With A and B queued, the first request marks A served and gets it, the second drops A
        // and gets B, and later ones get B again. The pop needs a second entry, so the queue never
        // runs empty here.
        best->front().served = true;
        return best->front().answer;
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest record;
        record.method = req.method;
        record.path = req.path;
        for (auto& [name, value] : req.headers) record.headers.emplace(Lower(name), value);
        record.body = req.body;
        for (auto& [name, file] : req.files)
            record.form[name] = FormField{file.content, file.filename, file.content_type};
        std::string currentKey;
        {
            // A copy of the key is used from here on, so the decryption and the answer of one
            // request share one key even if SetKey runs during the delay.
            std::lock_guard lock(mutex);
            currentKey = key;
        }
        if (!currentKey.empty()) {
            const std::string& payload =
                record.form.count("data") ? record.form["data"].content : record.body;
            record.plaintext = Decrypt(currentKey, payload);
        }
        {
            std::lock_guard lock(mutex);
            // Recorded before the answer is looked up or delayed, so a test can see a request
            // while its answer is pending, and unmatched requests that end in 404 are kept too.
            requests.push_back(record);
        }
        std::optional<ScriptedAnswer> answer = Take(req.path);
        if (!answer) {
            res.status = 404;
            res.set_content("no answer scripted for " + req.path, "text/plain");
            return;
        }
        if (answer->delay.count() > 0) {
            std::unique_lock lock(mutex);
            // The wait releases the mutex, so other requests go on meanwhile. The predicate
            // ignores spurious wake-ups and lets Stop end the delay early; the answer is then
            // still sent.
            stopping.wait_for(lock, answer->delay, [this] { return stopped; });
        }
        res.status = answer->status;
        for (auto& [name, value] : answer->headers) res.set_header(name, value);
        std::string body =
            answer->encrypt ? Encrypt(currentKey, *answer->encrypt, answer->badTag) : answer->body;
        if (!body.empty()) res.set_content(body, answer->contentType.c_str());
    }
};

LoopbackServer::LoopbackServer(bool https) : _impl(std::make_unique<Impl>()), _https(https) {
    if (https) {
        _impl->pki = std::make_unique<TestPki>("Loopback Test CA");
        TestPki& pki = *_impl->pki;
        std::string pattern = (std::filesystem::temp_directory_path() / "loopback-ca-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("could not write the CA file");
        FILE* file = ::fdopen(fd, "w");
        PEM_write_X509(file, pki.caCert);
        std::fclose(file);
        _caFile = pattern;
        _impl->server = std::make_unique<httplib::SSLServer>(pki.cert, pki.key);
    } else {
        _impl->server = std::make_unique<httplib::Server>();
    }
    auto handler = [impl = _impl.get()](const httplib::Request& req, httplib::Response& res) {
        impl->Handle(req, res);
    };
    // One request per connection, so that stopping never waits for an idle kept-alive client.
    _impl->server->set_keep_alive_max_count(1);
    _impl->server->Get(".*", handler);
    _impl->server->Post(".*", handler);
    _port = _impl->server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) throw std::runtime_error("could not bind a loopback port");
    // The constructor waits for the running state because stop() has no effect on a server that is
    // not yet listening, and the join in Stop could then wait forever.
    _impl->thread = std::thread([impl = _impl.get()] { impl->server->listen_after_bind(); });
    while (!_impl->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    Stop();
    if (!_caFile.empty()) std::filesystem::remove(_caFile);
}

void LoopbackServer::Stop() {
    {
        // Setting the flag under the mutex keeps a handler from missing the notification between
        // testing stopped and going to sleep.
        std::lock_guard lock(_impl->mutex);
        _impl->stopped = true;
    }
    _impl->stopping.notify_all();
    _impl->server->stop();
    if (_impl->thread.joinable()) _impl->thread.join();
}

std::string LoopbackServer::BaseUrl() const {
    return std::string(_https ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port);
}

std::string LoopbackServer::ServiceUrl(const std::string& prefix) const {
    return BaseUrl() + "/" + prefix;
}

void LoopbackServer::SetKey(std::string key) {
    std::lock_guard lock(_impl->mutex);
    _impl->key = std::move(key);
}

void LoopbackServer::Script(const std::string& prefix, ScriptedAnswer answer) {
    std::lock_guard lock(_impl->mutex);
    _impl->scripts[prefix].push_back({std::move(answer), false});
}

void LoopbackServer::Replace(const std::string& prefix, ScriptedAnswer answer) {
    std::lock_guard lock(_impl->mutex);
    auto& queue = _impl->scripts[prefix];
    queue.clear();
    queue.push_back({std::move(answer), false});
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->requests;
}

std::size_t LoopbackServer::RequestCount() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->requests.size();
}

void LoopbackServer::ClearRequests() {
    std::lock_guard lock(_impl->mutex);
    _impl->requests.clear();
}

std::string LoopbackServer::Encrypt(const std::string& key, const std::string& plaintext, bool badTag) {
    if (key.size() != 32) throw std::invalid_argument("the key must be 32 bytes");
    // Layout: 12 nonce bytes, the ciphertext as long as the text, 16 tag bytes. Five characters
    // give 33 bytes, or 44 characters of Base64.
    std::string out(12 + plaintext.size() + 16, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    RAND_bytes(bytes, 12);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       bytes);
    EVP_EncryptUpdate(ctx, bytes + 12, &len, reinterpret_cast<const unsigned char*>(plaintext.data()),
                      static_cast<int>(plaintext.size()));
    // Final must run before the tag can be read; in GCM it adds no ciphertext.
    EVP_EncryptFinal_ex(ctx, bytes + 12 + len, &len);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, bytes + 12 + plaintext.size());
    EVP_CIPHER_CTX_free(ctx);
    // The last byte belongs to the tag, so one flipped bit there makes authentication fail while
    // nonce and ciphertext stay intact.
    if (badTag) out.back() = static_cast<char>(out.back() ^ 0x01);
    return Base64(bytes, out.size());
}

std::optional<std::string> LoopbackServer::Decrypt(const std::string& key, const std::string& wire) {
    if (key.size() != 32) return std::nullopt;
    auto raw = Unbase64(wire);
    if (!raw || raw->size() < 28) return std::nullopt;
    auto* bytes = reinterpret_cast<unsigned char*>(raw->data());
    std::size_t textSize = raw->size() - 28;
    std::string out(textSize, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       bytes);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len, bytes + 12,
                      static_cast<int>(textSize));
    // The expected tag must be in place before Final, which compares it; on a mismatch the text
    // already written to out is discarded.
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, bytes + 12 + textSize);
    int ok = EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &len);
    EVP_CIPHER_CTX_free(ctx);
    if (ok <= 0) return std::nullopt;
    return out;
}

}  // namespace TestSupport

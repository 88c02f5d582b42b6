/*
 * Runs web requests on one libcurl multi handle that is driven by polling. Send turns a request
 * into a heap-held Transfer and puts it in the running map, or in the refused list when it cannot
 * start. Pump lets libcurl work, takes out what has ended and then calls the callbacks. Both
 * collections live in one ClientState without a lock, so all calls must come from the same thread,
 * and no answer is delivered unless Pump is called.
 */
#include "engine/platform/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/context.h"

namespace Engine {

namespace {

using SteadyClock = std::chrono::steady_clock;

// libcurl keeps raw pointers into this object (error buffer, upload body, the callbacks' user
// pointer), so it must stay at one address while the easy handle lives. It is passed around by
// unique_ptr, which moves only the pointer.
struct Transfer {
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    std::string body;  // kept alive for libcurl while it uploads
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    bool secure = false;  // started as https: it never follows a redirect to plain http
    char errorText[CURL_ERROR_SIZE] = {};
    SteadyClock::time_point started;
    HttpResponse response;
    HttpClient::Callback done;

    // The easy handle goes first, because it still refers to the header list and the form. It must
    // already be out of the multi handle by then.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
        if (mime) curl_mime_free(mime);
    }
};

struct ClientState {
    CURLM* multi = nullptr;
    HttpRequestId next = 0;
    std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> running;
    // Refused before they started; answered at the next pump like every other request.
    std::vector<std::unique_ptr<Transfer>> refused;
    std::string testCaFile;
    // Each easy handle leaves the multi before its Transfer frees it, and the multi itself is
    // freed last. If no multi was made, running is empty and the loop does nothing.
    ~ClientState() {
        for (auto& [id, t] : running) curl_multi_remove_handle(multi, t->easy);
        running.clear();
        refused.clear();
        if (multi) curl_multi_cleanup(multi);
    }
};

ClientState& C() {
    return Context::Get<ClientState>();
}

CURLM* Multi() {
    auto& c = C();
    if (!c.multi) {
        // The global init is done once per process, however many ClientStates make a multi handle
        // of their own.
        static std::once_flag init;
        std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        c.multi = curl_multi_init();
    }
    return c.multi;
}

// An answer may come in many pieces, and returning fewer bytes than were given makes libcurl
// abort. With maxBytes 1000 and 900 bytes held, a piece of 100 is kept, while one of 101 ends the
// transfer with the 900 still in the body.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (t->maxBytes > 0 && t->response.body.size() + bytes > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // stops the transfer
    }
    t->response.body.append(data, bytes);
    return bytes;
}

// Called for each header line with text that is not null-terminated, so its length must come from
// size * count. A 301 followed by a 200 leaves the 200 line in statusLine.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        t->response.statusLine = std::string(line);  // the last one wins after redirects
    }
    return size * count;
}

bool IsHttpAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Queues the request without calling `done`, so the callback never runs before Send has returned
// the id.
void Refuse(std::unique_ptr<Transfer> t, std::string why) {
    t->response.error = std::move(why);
    C().refused.push_back(std::move(t));
}

}  // namespace

HttpRequestId HttpClient::Send(HttpRequest request, Callback done) {
    auto& c = C();
    auto t = std::make_unique<Transfer>();
    // Counts up from 1, so 0 is not handed out as an id.
    t->id = ++c.next;
    t->done = std::move(done);
    t->started = SteadyClock::now();
    HttpRequestId id = t->id;

    if (!IsHttpAddress(request.url)) {
        Refuse(std::move(t), "Unsupported address: only http and https are spoken");
        return id;
    }
    if (request.method != "GET" && request.method != "POST") {
        Refuse(std::move(t), "Unsupported method " + request.method);
        return id;
    }
    CURLM* multi = Multi();
    t->easy = curl_easy_init();
    if (!multi || !t->easy) {
        Refuse(std::move(t), "Could not start a request");
        return id;
    }

    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect from https to http would re-send the body and headers in clear.
    t->secure = request.url.rfind("https://", 0) == 0;
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, t->secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!c.testCaFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, c.testCaFile.c_str());
    if (request.timeout.count() > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    t->maxBytes = request.maxBytes;
    // Lets libcurl fail early when the server announces a larger size; WriteBody catches answers
    // whose size is not known beforehand.
    if (request.maxBytes > 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

    // No "Expect: 100-continue" round trip for larger bodies.
    t->headers = curl_slist_append(t->headers, "Expect:");
    for (auto& [name, value] : request.headers)
        t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (request.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (!request.form.empty()) {
        t->mime = curl_mime_init(e);
        for (auto& field : request.form) {
            curl_mimepart* part = curl_mime_addpart(t->mime);
            curl_mime_name(part, field.name.c_str());
            curl_mime_data(part, field.data.data(), field.data.size());
            if (!field.fileName.empty()) curl_mime_filename(part, field.fileName.c_str());
            if (!field.contentType.empty()) curl_mime_type(part, field.contentType.c_str());
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
    } else {
        // libcurl does not copy POSTFIELDS, so the body is moved into the Transfer first and the
        // pointer taken afterwards. The explicit size lets the body contain zero bytes.
        t->body = std::move(request.body);
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    }

    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        Refuse(std::move(t), "Could not start a request");
        return id;
    }
    c.running.emplace(id, std::move(t));
    return id;
}

void HttpClient::Cancel(HttpRequestId id) {
    auto& c = C();
    if (auto it = c.running.find(id); it != c.running.end()) {
        curl_multi_remove_handle(c.multi, it->second->easy);
        c.running.erase(it);
        return;
    }
    std::erase_if(c.refused, [id](const std::unique_ptr<Transfer>& t) { return t->id == id; });
}

std::size_t HttpClient::InFlight() {
    return C().running.size() + C().refused.size();
}

void HttpClient::Pump() {
    auto& c = C();
    // Taken out of the shared state first, so a request refused during a callback waits for the
    // next pump and cannot disturb the loop over `ended`.
    std::vector<std::unique_ptr<Transfer>> ended = std::move(c.refused);
    c.refused.clear();
    if (c.multi && !c.running.empty()) {
        int still = 0;
        curl_multi_perform(c.multi, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(c.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            // Copied now, since `msg` is no longer valid once its handle is removed from the
            // multi.
            CURLcode code = msg->data.result;
            curl_multi_remove_handle(c.multi, msg->easy_handle);
            auto it = c.running.find(raw->id);
            if (it == c.running.end()) continue;
            std::unique_ptr<Transfer> t = std::move(it->second);
            c.running.erase(it);
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->response.status);
            if (code != CURLE_OK) {
                // A stop by WriteBody arrives as a general write error, so the flag is checked
                // first to give the real reason.
                if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
                    t->response.error = "The answer is larger than " + std::to_string(t->maxBytes) + " bytes";
                else if (t->secure && code == CURLE_UNSUPPORTED_PROTOCOL)
                    t->response.error = "Refused a redirect from https to http";
                else
                    t->response.error = t->errorText[0] ? t->errorText : curl_easy_strerror(code);
            }
            ended.push_back(std::move(t));
        }
    }
    // Callbacks last: they may start new requests.
    for (auto& t : ended) {
        // Measured from Send to delivery, so time spent waiting for a pump counts as well.
        t->response.elapsedSeconds = std::chrono::duration<double>(SteadyClock::now() - t->started).count();
        if (!t->done) continue;
        try {
            t->done(std::move(t->response));
        } catch (...) {
            Log::Exception(std::current_exception(), nullptr, "HttpClient callback");
        }
    }
}

void HttpClient::SetTestCaFile(std::string path) {
    C().testCaFile = std::move(path);
}

// Keeps the multi handle and the id counter, so an id from before a reset does not match a later
// request.
void HttpClient::Reset() {
    auto& c = C();
    for (auto& [id, t] : c.running) curl_multi_remove_handle(c.multi, t->easy);
    c.running.clear();
    c.refused.clear();
    c.testCaFile.clear();
}

}  // namespace Engine

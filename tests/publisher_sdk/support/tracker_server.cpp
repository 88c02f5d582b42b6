#include "tracker_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>
#include <thread>

namespace SdkTest {

namespace {

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("certificate extension refused");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509* MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial) {
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* issuing = issuer ? issuer : cert;
    if (!issuer) {
        AddExtension(cert, issuing, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, issuing, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert, issuing, NID_basic_constraints, "CA:FALSE");
        AddExtension(cert, issuing, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        AddExtension(cert, issuing, NID_ext_key_usage, "serverAuth");
    }
    if (!X509_sign(cert, issuerKey, EVP_sha256())) throw std::runtime_error("certificate signing failed");
    return cert;
}

std::string Pem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return out;
}

std::string Pem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return out;
}

}  // namespace

class TrackerServer::Service final : public analyticspb::Tracker::Service {
public:
    grpc::Status Track(grpc::ServerContext* context, const analyticspb::Event* request,
                       analyticspb::EventResponse* response) override {
        return Handle(context, "Track", {*request}, response);
    }
    grpc::Status TrackAll(grpc::ServerContext* context, const analyticspb::Events* request,
                          analyticspb::EventResponse* response) override {
        return Handle(context, "TrackAll", {request->events().begin(), request->events().end()}, response);
    }

    grpc::Status Handle(grpc::ServerContext* context, const char* method,
                        std::vector<analyticspb::Event> events, analyticspb::EventResponse* response) {
        std::size_t index;
        int failing;
        grpc::StatusCode code;
        std::chrono::milliseconds hold{0};
        {
            std::lock_guard lock(mutex);
            index = calls.size();
            calls.push_back({method, std::move(events), false});
            failing = failNext > 0 ? failNext-- : 0;
            code = failCode;
            if (!failing && holdNext > 0) {
                --holdNext;
                hold = holdFor;
            }
        }
        if (failing) return grpc::Status(code, "failing on purpose");
        if (hold.count()) {
            auto end = std::chrono::steady_clock::now() + hold;
            while (std::chrono::steady_clock::now() < end && !context->IsCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return grpc::Status(grpc::StatusCode::DEADLINE_EXCEEDED, "held past the deadline");
        }
        std::lock_guard lock(mutex);
        calls[index].answered = true;
        response->set_success(true);
        return grpc::Status::OK;
    }

    mutable std::mutex mutex;
    std::vector<Received> calls;
    int failNext = 0;
    grpc::StatusCode failCode = grpc::StatusCode::UNAVAILABLE;
    int holdNext = 0;
    std::chrono::milliseconds holdFor{0};
};

TrackerServer::TrackerServer() : _service(std::make_unique<Service>()) {
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* ca = MakeCert(caKey, "Tracker test CA", nullptr, caKey, 1);
    X509* cert = MakeCert(key, "127.0.0.1", ca, caKey, 2);
    _rootPem = Pem(ca);
    grpc::SslServerCredentialsOptions tls;
    tls.pem_key_cert_pairs.push_back({Pem(key), Pem(cert)});
    X509_free(cert);
    X509_free(ca);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);

    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:0", grpc::SslServerCredentials(tls), &_port);
    builder.RegisterService(_service.get());
    _server = builder.BuildAndStart();
    if (!_server || _port == 0) throw std::runtime_error("the tracker test server did not start");
}

TrackerServer::~TrackerServer() {
    _server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    _server->Wait();
}

std::string TrackerServer::Target() const {
    return "127.0.0.1:" + std::to_string(_port);
}

void TrackerServer::FailNext(int count, grpc::StatusCode code) {
    std::lock_guard lock(_service->mutex);
    _service->failNext = count;
    _service->failCode = code;
}

void TrackerServer::HoldNext(int count, std::chrono::milliseconds hold) {
    std::lock_guard lock(_service->mutex);
    _service->holdNext = count;
    _service->holdFor = hold;
}

std::vector<TrackerServer::Received> TrackerServer::Calls() const {
    std::lock_guard lock(_service->mutex);
    return _service->calls;
}

std::size_t TrackerServer::CallCount() const {
    std::lock_guard lock(_service->mutex);
    return _service->calls.size();
}

std::vector<std::string> TrackerServer::DeliveredIds() const {
    std::lock_guard lock(_service->mutex);
    std::vector<std::string> ids;
    for (auto& call : _service->calls)
        if (call.answered)
            for (auto& e : call.events) ids.push_back(e.id());
    return ids;
}

}  // namespace SdkTest

#pragma once
// Certificates made for one test run: a CA and a server certificate for 127.0.0.1 signed by it.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace TestSupport {

struct TestPki {
    explicit TestPki(const char* caName);
    ~TestPki();
    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;

    static std::string Pem(X509* cert);
    static std::string Pem(EVP_PKEY* key);

    EVP_PKEY* caKey = nullptr;
    X509* caCert = nullptr;
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

}  // namespace TestSupport

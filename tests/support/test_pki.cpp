/*
 * Builds a throwaway two-level certificate chain in memory: the constructor makes two P-256 keys,
 * signs a CA certificate with its own key, then signs a server certificate with that CA. The
 * struct owns the four objects and frees them in its destructor.
 */
#include "support/test_pki.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace TestSupport {

namespace {

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("certificate extension refused");
    // X509_add_ext stores a copy, so the local extension is freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509* MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial) {
    X509* cert = X509_new();
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // Without an issuer the certificate names itself, so its subject must already be filled in.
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
    // Signing comes last because the signature covers the names, dates and extensions set above.
    if (!X509_sign(cert, issuerKey, EVP_sha256())) throw std::runtime_error("certificate signing failed");
    return cert;
}

std::string ReadOut(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    // data points into the BIO's memory, so it is copied before the BIO is freed.
    std::string out(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return out;
}

}  // namespace

TestPki::TestPki(const char* caName) {
    caKey = EVP_EC_gen("P-256");
    key = EVP_EC_gen("P-256");
    if (!caKey || !key) throw std::runtime_error("key generation failed");
    // The CA has to exist first: the server certificate takes its issuer name and signature from
    // it.
    caCert = MakeCert(caKey, caName, nullptr, caKey, 1);
    cert = MakeCert(key, "127.0.0.1", caCert, caKey, 2);
}

TestPki::~TestPki() {
    X509_free(cert);
    EVP_PKEY_free(key);
    X509_free(caCert);
    EVP_PKEY_free(caKey);
}

std::string TestPki::Pem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    return ReadOut(bio);
}

std::string TestPki::Pem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    return ReadOut(bio);
}

}  // namespace TestSupport

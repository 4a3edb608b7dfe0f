/*
 * Builds a small set of TLS test credentials in memory: an authority, a server certificate signed
 * by it, and a self-signed certificate for the same names, each with its own P-256 key. The six
 * PEM files are written only after the last certificate has been made, so a failure in OpenSSL's
 * key or certificate steps leaves no files behind. Failures are thrown as std::runtime_error, and
 * the unique_ptr owners free the OpenSSL objects on the way out.
 */
#include "TestCertificate.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace vrn::test {

namespace {

struct KeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct CertDeleter
{
    void operator()(X509 *cert) const { X509_free(cert); }
};
struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

// The text names the step, so a failed signature reads "test certificate: signing failed".
void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what + " failed");
}

Key makeKey()
{
    // P-256 keys are made in a blink, RSA keys take noticeably longer.
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Values such as "hash" and "keyid:always" are computed from the certificates given here, so
    // the subject needs its public key before this call.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "certificate extension");
    const int added = X509_add_ext(cert, extension, -1);
    // X509_add_ext() stores a copy, so this one is freed in either case, and before check() can
    // throw.
    X509_EXTENSION_free(extension);
    check(added == 1, "adding an extension");
}

// issuer/issuerKey null: self-signed with key.
Cert makeCertificate(EVP_PKEY *key, const char *commonName, long serial, bool authority, X509 *issuer,
                     EVP_PKEY *issuerKey)
{
    Cert cert(X509_new());
    check(cert != nullptr, "certificate allocation");
    // Version numbers count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // A little in the past, so clocks a second apart agree that it is valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    check(X509_set_pubkey(cert.get(), key) == 1, "setting the public key");

    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("VRN test"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1,
                               -1, 0);
    // A self-signed certificate is its own issuer. Its subject name must be complete by now,
    // because it is copied into the issuer field.
    X509 *signer = issuer ? issuer : cert.get();
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "setting the issuer");

    // Has to come before the authority key identifier: for a self-signed server certificate,
    // "keyid:always" reads the identifier that this line has just added to the same certificate.
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (authority) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    }
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // above. X509_sign() returns the signature's length, so success is any value above 0, not
    // exactly 1.
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

void writeFile(const QString &path, const std::function<int(BIO *)> &writePem)
{
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    check(bio != nullptr && writePem(bio.get()) == 1, "PEM encoding");
    char *data = nullptr;
    // data points into the BIO's own buffer: it is valid only while bio lives and must not be
    // freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data, size) != size)
        throw std::runtime_error("test certificate: cannot write " + path.toStdString());
}

void writeKey(const QString &path, EVP_PKEY *key)
{
    writeFile(path, [key](BIO *bio) {
        // The null cipher writes the key unencrypted, so it can be loaded without a passphrase.
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

void writeCert(const QString &path, X509 *cert)
{
    writeFile(path, [cert](BIO *bio) { return PEM_write_bio_X509(bio, cert); });
}

} // namespace

TestCertificates makeTestCertificates(const QString &dir)
{
    // The folder must already exist, since opening a QFile does not create it.
    const QDir folder(dir);
    TestCertificates files;
    files.caCert = folder.filePath(QStringLiteral("ca.pem"));
    files.caKey = folder.filePath(QStringLiteral("ca-key.pem"));
    files.serverCert = folder.filePath(QStringLiteral("server.pem"));
    files.serverKey = folder.filePath(QStringLiteral("server-key.pem"));
    files.untrustedCert = folder.filePath(QStringLiteral("untrusted.pem"));
    files.untrustedKey = folder.filePath(QStringLiteral("untrusted-key.pem"));

    const Key caKey = makeKey();
    const Cert ca = makeCertificate(caKey.get(), "VRN test authority", 1, true, nullptr, nullptr);
    const Key serverKey = makeKey();
    // The authority has to be made first: its subject becomes the issuer name and its key signs.
    const Cert server = makeCertificate(serverKey.get(), "localhost", 2, false, ca.get(), caKey.get());
    const Key untrustedKey = makeKey();
    // Same name and extensions as the server certificate, but with no issuer it is signed by its
    // own key, so only the trust check tells them apart.
    const Cert untrusted = makeCertificate(untrustedKey.get(), "localhost", 3, false, nullptr, nullptr);

    writeCert(files.caCert, ca.get());
    writeKey(files.caKey, caKey.get());
    writeCert(files.serverCert, server.get());
    writeKey(files.serverKey, serverKey.get());
    writeCert(files.untrustedCert, untrusted.get());
    writeKey(files.untrustedKey, untrustedKey.get());
    return files;
}

} // namespace vrn::test

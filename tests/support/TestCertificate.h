#pragma once

#include <QString>

namespace vrn::test {

// Certificates for TLS tests, made afresh with OpenSSL when the test runs
// and written as PEM files into a folder of the caller's.
struct TestCertificates
{
    // The authority a client is told to trust.
    QString caCert;
    QString caKey;
    // Signed by the authority, for DNS "localhost" and IP 127.0.0.1.
    QString serverCert;
    QString serverKey;
    // Self-signed for the same names, so no client trusting the authority
    // accepts it.
    QString untrustedCert;
    QString untrustedKey;
};

// Writes the files into dir; raises std::runtime_error when OpenSSL or the
// file system fails.
TestCertificates makeTestCertificates(const QString &dir);

} // namespace vrn::test

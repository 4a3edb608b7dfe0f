#include "AppServerProcess.h"
#include "HttpServer.h"
#include "RawHttpClient.h"
#include "TestCertificate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using vrn::appserver::HttpAnswer;
using vrn::appserver::HttpRequestHead;
using vrn::appserver::HttpServer;
using vrn::test::AppServerProcess;
using vrn::test::RawHttpClient;

namespace {

using Holders = std::vector<std::unique_ptr<RawHttpClient>>;

const char *const methodPath = "/datasnap/rest/TServerMethods/";
// Has to be far more than the socket buffers on both sides can take, or the server could hand off
// the whole answer in slowReaderDropped() and never stall.
constexpr qint64 largeFileSize = 64 * 1024 * 1024;

QByteArray body(const QJsonArray &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact);
}

const QByteArray companies = body({"", "", "", "PKG_FSY02020.PROC_HELP_COMPCD", ""});

// extraHeaders has to be whole lines, each with its own line ending, since Content-Length follows
// directly. Without "Connection: close" among them the connection is kept alive, the default of
// HTTP/1.1.
QByteArray request(const char *method, const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "POST " + QByteArray(methodPath) + method + " HTTP/1.1\r\nContent-Type: application/json\r\n" + extraHeaders
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The companies of the sign-in from the address on a connection of its own;
// the status, 0 when no answer came.
int companiesFrom(int port, const char *source)
{
    RawHttpClient c(port, source, 30000);
    if (!c.connected() || !c.send(request("OpenData", companies, "Connection: close\r\n")))
        return 0;
    const RawHttpClient::Answer a = c.read();
    // The 2 counts the elements of result, the parameter string and the dataset, not the
    // companies. A 200 with another shape becomes -1, so that the callers' comparison with 200
    // fails on it.
    if (a.status == 200 && QJsonDocument::fromJson(a.body).object().value(QStringLiteral("result")).toArray().size() != 2)
        return -1;
    return a.status;
}

// Calls of the sign-in's first step from 127.0.0.1, on one kept-alive
// connection and on fresh ones; empty when all are answered whole.
QString legitimateCalls(int port)
{
    // Failures come back as text and not through QVERIFY, so that holdersBesideCalls() can stop
    // its thread before it reports them. An r without an answer holds no response, so it is tested
    // before r->status is read.
    httplib::Client kept("127.0.0.1", port);
    kept.set_keep_alive(true);
    kept.set_read_timeout(30, 0);
    const std::string path = std::string(methodPath) + "OpenData";
    for (int i = 0; i < 10; ++i) {
        const auto r = kept.Post(path.c_str(), companies.toStdString(), "application/json");
        if (!r)
            return QStringLiteral("kept-alive call %1: %2").arg(i).arg(QString::fromStdString(httplib::to_string(r.error())));
        if (r->status != 200)
            return QStringLiteral("kept-alive call %1: status %2").arg(i).arg(r->status);
        const int status = companiesFrom(port, "127.0.0.1");
        if (status != 200)
            return QStringLiteral("call %1 on its own connection: status %2").arg(i).arg(status);
    }
    return {};
}

// Connections from 127.0.0.<first>, <first + 1>, ... with perAddress from each.
Holders connectHolders(int port, int count, int perAddress, int first)
{
    Holders holders;
    for (int i = 0; i < count; ++i) {
        const QByteArray source = "127.0.0." + QByteArray::number(first + i / perAddress);
        holders.push_back(std::make_unique<RawHttpClient>(port, source.constData()));
    }
    return holders;
}

// One call of the sign-in's first step; "200", or what went wrong.
QString tlsCall(httplib::SSLClient &c)
{
    const auto r = c.Post((std::string(methodPath) + "OpenData").c_str(), companies.toStdString(), "application/json");
    if (!r)
        return QString::fromStdString(httplib::to_string(r.error()));
    return QString::number(r->status);
}

// The call on a new connection from a client that trusts only the given
// certificate.
QString freshTlsCall(int port, const QString &trusted)
{
    httplib::SSLClient c("127.0.0.1", port);
    c.set_ca_cert_path(trusted.toStdString());
    c.enable_server_certificate_verification(true);
    c.set_read_timeout(30, 0);
    return tlsCall(c);
}

bool replaceFile(const QString &source, const QString &target)
{
    return (!QFile::exists(target) || QFile::remove(target)) && QFile::copy(source, target);
}

// pos/large.bin, of largeFileSize bytes, in the server's file store.
bool storeLargeFile(const AppServerProcess &server)
{
    QFile large(QDir(server.fileStoreDir()).filePath(QStringLiteral("pos/large.bin")));
    return large.open(QIODevice::WriteOnly) && large.resize(largeFileSize);
}

// Whether the answer to a request sent on the client has begun to arrive.
bool answerBegun(const RawHttpClient &c, int timeoutMs)
{
    pollfd p{c.descriptor(), POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
}

bool allConnected(const Holders &holders)
{
    // A connection counts once the TCP handshake is done, which the kernel can finish before the
    // server accepts it. So a connection that the server then refuses can pass too, as the extra
    // one in perAddressLimit() does.
    return std::all_of(holders.begin(), holders.end(), [](const auto &h) { return h->connected(); });
}

int stillHeld(const Holders &holders)
{
    return int(std::count_if(holders.begin(), holders.end(), [](const auto &h) { return h->heldOpen(); }));
}

} // namespace

// The real vrn-appserver against clients that hold connections as an
// attacker would, beside legitimate calls that must keep being answered.
class TestWireHolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void holdersBesideCalls_data();
    void holdersBesideCalls();
    void slowReaderDropped();
    void perAddressLimit();
    void totalLimit();
    void fullQueueAnswers503();
    void tlsServing();
    void tlsCipherSuites_data();
    void tlsCipherSuites();
    void tlsRefusedFiles_data();
    void tlsRefusedFiles();
    void tlsReload();
    void stopFinishesCallsInFlight();
    void stopDeadline();

private:
    AppServerProcess m_server;
};

void TestWireHolders::initTestCase()
{
    // Far fewer workers than holders.
    QVERIFY2(m_server.start({"--threads", "4", "--max-per-address", "20"}), qPrintable(m_server.errorString()));
    QFile large(QDir(m_server.fileStoreDir()).filePath(QStringLiteral("pos/large.bin")));
    QVERIFY(large.open(QIODevice::WriteOnly));
    // Sets the length without writing 64 MiB of data. The test looks only at how much arrives, not
    // at the bytes.
    QVERIFY(large.resize(largeFileSize));
}

void TestWireHolders::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
}

void TestWireHolders::holdersBesideCalls_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perAddress");
    // Sent at once; then one more byte a second while the calls run.
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("trickle");

    const QByteArray head = "POST " + QByteArray(methodPath) + "OpenData HTTP/1.1\r\n";
    QTest::newRow("silent") << 300 << 15 << QByteArray() << false;
    QTest::newRow("slow senders in the head") << 30 << 10 << head + "X-Pad: " << true;
    // One byte of 4000 is there at the start, and at one more a second the body would take over an
    // hour, so the request stays unfinished while the calls run.
    QTest::newRow("slow senders in the body") << 30 << 10 << head + "Content-Length: 4000\r\n\r\n{" << true;
    QTest::newRow("stalled after the head") << 100 << 10 << head + "Content-Length: 4000\r\n\r\n" << false;
}

void TestWireHolders::holdersBesideCalls()
{
    QFETCH(int, count);
    QFETCH(int, perAddress);
    QFETCH(QByteArray, start);
    QFETCH(bool, trickle);

    Holders holders = connectHolders(m_server.port(), count, perAddress, 2);
    QVERIFY(allConnected(holders));
    for (const auto &h : holders)
        QVERIFY(start.isEmpty() || h->send(start));
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread trickler;
    if (trickle) {
        trickler = std::thread([&] {
            std::unique_lock lock(mutex);
            // wait_for() gives false when the second runs out with finished still unset, which
            // sends the next byte, and true once finished is set, which ends the loop. The mutex
            // is held during a round of sends, so setting finished waits for that round.
            while (!done.wait_for(lock, std::chrono::seconds(1), [&] { return finished; })) {
                for (const auto &h : holders)
                    h->send("a");
            }
        });
    }
    const QString failure = legitimateCalls(m_server.port());
    // The calls were answered while the holders still held on, not after
    // the server had let them go.
    const int held = stillHeld(holders);
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    if (trickler.joinable())
        trickler.join();
    // Checked only after the join: QVERIFY returns from the function, and destroying a thread that
    // is still joinable would end the program.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(held, count);
}

void TestWireHolders::slowReaderDropped()
{
    // A small receive buffer and no reading: the answer stops moving once
    // the buffers between are full.
    RawHttpClient reader(m_server.port(), "127.0.0.30", 60000, 4096);
    QVERIFY(reader.send(request("DownloadFile", body({"10", "", "pos/large.bin", false}))));

    const QString failure = legitimateCalls(m_server.port());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    httplib::Client other("127.0.0.1", m_server.port());
    other.set_read_timeout(30, 0);
    const auto download = other.Post((std::string(methodPath) + "DownloadFile").c_str(),
                                     body({"10", "", "pos/readme.txt", false}).toStdString(), "application/json");
    QVERIFY(download);
    QCOMPARE(download->status, 200);
    QVERIFY(!download->body.empty());
    QVERIFY(reader.heldOpen());

    // Dropped by the server, not by this side.
    QVERIFY(reader.waitForHangUp(60000));
    // Reading starts only after the hang-up, because draining the socket earlier would let the
    // answer move again. Fewer bytes than the file has show that the answer was cut off and not
    // finished.
    qint64 received = 0;
    QVERIFY(reader.readToEnd(&received));
    QVERIFY2(received < largeFileSize, qPrintable(QString::number(received)));
}

void TestWireHolders::perAddressLimit()
{
    const int port = m_server.port();
    Holders holders = connectHolders(port, 20, 20, 40);
    QVERIFY(allConnected(holders));

    // One too many from the address: served in place of one of the twenty,
    // all of them silent in their head.
    QCOMPARE(companiesFrom(port, "127.0.0.40"), 200);
    QTRY_COMPARE(stillHeld(holders), 19);
    QCOMPARE(companiesFrom(port, "127.0.0.41"), 200);
    QCOMPARE(companiesFrom(port, "127.0.0.1"), 200);
    QCOMPARE(stillHeld(holders), 19);
}

void TestWireHolders::totalLimit()
{
    AppServerProcess server;
    QVERIFY2(server.start({"--max-connections", "10"}), qPrintable(server.errorString()));
    Holders holders = connectHolders(server.port(), 10, 1, 50);
    QVERIFY(allConnected(holders));

    QCOMPARE(companiesFrom(server.port(), "127.0.0.1"), 200);
    QTRY_COMPARE(stillHeld(holders), 9);
    QCOMPARE(server.stop(), 0);
}

void TestWireHolders::fullQueueAnswers503()
{
    // One worker and room for one request waiting: with the worker held,
    // one of the next two waits and the other is refused.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    HttpServer::Limits limits;
    limits.maxWaitingRequests = 1;
    // The handler stands in for the server methods: /hold blocks its worker until released is set,
    // and every path is answered with itself, so a body tells which request it belongs to.
    HttpServer server(
        [&](const HttpRequestHead &head, QByteArrayView, HttpAnswer &answer) {
            if (head.path == "/hold") {
                std::unique_lock lock(mutex);
                entered = true;
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
            }
            answer.body = QByteArray(head.path.data(), qsizetype(head.path.size()));
        },
        [](int status) { return "refused " + QByteArray::number(status); }, limits, 1, std::function<void()>());
    const int port = server.bind(QStringLiteral("127.0.0.1"), 0);
    std::thread runner([&] { server.run(); });
    const auto release = [&] {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    };
    // Runs on every way out, a failed QVERIFY included. The handler is released first, as a worker
    // still waiting in it could not finish, and run() has to have returned before runner is
    // destroyed. A second release() changes nothing.
    auto cleanup = qScopeGuard([&] {
        release();
        server.stop();
        runner.join();
    });

    RawHttpClient holder(port);
    QVERIFY(holder.send("POST /hold HTTP/1.1\r\n\r\n"));
    {
        // Waits until the worker is inside /hold. Sent earlier, /first could be taken by the
        // worker instead of waiting in the queue.
        std::unique_lock lock(mutex);
        QVERIFY(changed.wait_for(lock, std::chrono::seconds(20), [&] { return entered; }));
    }
    RawHttpClient first(port);
    RawHttpClient second(port);
    QVERIFY(first.send("POST /first HTTP/1.1\r\n\r\n"));
    QVERIFY(second.send("POST /second HTTP/1.1\r\n\r\n"));
    // While the worker is held only a refusal can arrive: the first of the
    // two to be answered is the refused one.
    pollfd both[2] = {{first.descriptor(), POLLIN, 0}, {second.descriptor(), POLLIN, 0}};
    QVERIFY(::poll(both, 2, 20000) > 0);
    RawHttpClient &refused = (both[0].revents & POLLIN) ? first : second;
    RawHttpClient &waiting = &refused == &first ? second : first;
    const RawHttpClient::Answer refusal = refused.read();
    QCOMPARE(refusal.status, 503);
    QCOMPARE(refusal.body, QByteArray("refused 503"));

    release();
    QCOMPARE(holder.read().body, QByteArray("/hold"));
    QCOMPARE(waiting.read().status, 200);
    // The refused connection stays usable.
    QVERIFY(refused.send("POST /again HTTP/1.1\r\n\r\n"));
    QCOMPARE(refused.read().body, QByteArray("/again"));
}

void TestWireHolders::tlsServing()
{
    QTemporaryDir dir;
    const vrn::test::TestCertificates certs = vrn::test::makeTestCertificates(dir.path());
    AppServerProcess server;
    QVERIFY2(server.start({"--tls-cert", certs.serverCert, "--tls-key", certs.serverKey}), qPrintable(server.errorString()));
    QByteArray fileBytes(1024 * 1024 + 3, '\0');
    // i * 7 repeats every 256 bytes, and i / 4096 shifts the pattern by one for each 4 KiB block:
    // byte 0 is 0, byte 4096 is 1. Neighbouring blocks thus differ, and one lost or swapped shows
    // in the comparison. The 3 extra bytes make the last block a partial one.
    for (qsizetype i = 0; i < fileBytes.size(); ++i)
        fileBytes[i] = char(i * 7 + i / 4096);
    QFile file(QDir(server.fileStoreDir()).filePath(QStringLiteral("pos/tls.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(fileBytes), fileBytes.size());
    file.close();

    // Connections that never begin the handshake hold nothing but memory.
    Holders silent = connectHolders(server.port(), 50, 10, 70);
    QVERIFY(allConnected(silent));

    httplib::SSLClient c("127.0.0.1", server.port());
    c.set_ca_cert_path(certs.caCert.toStdString());
    c.enable_server_certificate_verification(true);
    c.set_keep_alive(true);
    c.set_read_timeout(30, 0);
    const auto r = c.Post((std::string(methodPath) + "OpenData").c_str(), companies.toStdString(), "application/json");
    QVERIFY2(r, httplib::to_string(r.error()).c_str());
    QCOMPARE(r->status, 200);
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(QStringLiteral("result")).toArray().size(), 2);
    const auto download = c.Post((std::string(methodPath) + "DownloadFile").c_str(),
                                 body({"10", "", "pos/tls.bin", false}).toStdString(), "application/json");
    QVERIFY2(download, httplib::to_string(download.error()).c_str());
    QCOMPARE(download->status, 200);
    QCOMPARE(QString::fromStdString(download->get_header_value("Content-Type")), QStringLiteral("application/octet-stream"));
    QVERIFY(QByteArray::fromStdString(download->body) == fileBytes);
    QCOMPARE(stillHeld(silent), 50);

    // Plain HTTP to the TLS port gets no answer.
    RawHttpClient plain(server.port(), nullptr, 10000);
    QVERIFY(plain.send(request("OpenData", companies)));
    QCOMPARE(plain.read().status, 0);
    QCOMPARE(server.stop(), 0);
}

void TestWireHolders::tlsCipherSuites_data()
{
    QTest::addColumn<QByteArray>("suites");
    QTest::addColumn<bool>("served");
    QTest::newRow("ECDHE with AES-GCM") << QByteArray("ECDHE-ECDSA-AES128-GCM-SHA256") << true;
    QTest::newRow("ECDHE with ChaCha20-Poly1305") << QByteArray("ECDHE-ECDSA-CHACHA20-POLY1305") << true;
    QTest::newRow("ECDHE with CBC and SHA-1") << QByteArray("ECDHE-ECDSA-AES128-SHA") << false;
    QTest::newRow("ECDHE with CBC and SHA-256") << QByteArray("ECDHE-ECDSA-AES128-SHA256") << false;
}

// A TLS 1.2 client that offers only the given suites.
void TestWireHolders::tlsCipherSuites()
{
    QFETCH(QByteArray, suites);
    QFETCH(bool, served);
    QTemporaryDir dir;
    const vrn::test::TestCertificates certs = vrn::test::makeTestCertificates(dir.path());
    AppServerProcess server;
    QVERIFY2(server.start({"--tls-cert", certs.serverCert, "--tls-key", certs.serverKey}), qPrintable(server.errorString()));

    httplib::SSLClient c("127.0.0.1", server.port());
    c.set_ca_cert_path(certs.caCert.toStdString());
    c.enable_server_certificate_verification(true);
    SSL_CTX_set_max_proto_version(c.ssl_context(), TLS1_2_VERSION);
    QVERIFY(SSL_CTX_set_cipher_list(c.ssl_context(), suites.constData()) == 1);
    const auto r = c.Post((std::string(methodPath) + "OpenData").c_str(), companies.toStdString(), "application/json");
    QCOMPARE(bool(r), served);
    if (served)
        QCOMPARE(r->status, 200);
    else
        QCOMPARE(r.error(), httplib::Error::SSLConnection);
    QCOMPARE(server.stop(), 0);
}

void TestWireHolders::tlsRefusedFiles_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing certificate") << "missing.pem" << "server.key" << "Cannot use the TLS certificate";
    QTest::newRow("key of another certificate") << "server.crt" << "untrusted.key" << "Cannot use the TLS key";
}

void TestWireHolders::tlsRefusedFiles()
{
    QFETCH(QString, certificate);
    QFETCH(QString, key);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const vrn::test::TestCertificates certs = vrn::test::makeTestCertificates(dir.path());
    // The rows are built before the temporary directory exists, so they hold plain names and this
    // turns them into paths. A name it does not know, such as missing.pem, becomes a path inside
    // the directory.
    const auto file = [&](const QString &name) {
        if (name == QLatin1String("server.crt"))
            return certs.serverCert;
        if (name == QLatin1String("server.key"))
            return certs.serverKey;
        if (name == QLatin1String("untrusted.key"))
            return certs.untrustedKey;
        return QDir(dir.path()).filePath(name);
    };
    AppServerProcess server;
    QVERIFY(!server.start({"--tls-cert", file(certificate), "--tls-key", file(key)}, 10000));
    QCOMPARE(server.stop(), 1);
    QVERIFY2(server.standardError().contains(message.toUtf8()), server.standardError().constData());
}

// SIGHUP reads the certificate files again: new connections get the new
// certificate, a kept-alive one goes on with the old, and files that cannot
// be used leave the certificate before in use.
void TestWireHolders::tlsReload()
{
    QTemporaryDir dir;
    const vrn::test::TestCertificates certs = vrn::test::makeTestCertificates(dir.path());
    const QString liveCert = dir.filePath(QStringLiteral("live.crt"));
    const QString liveKey = dir.filePath(QStringLiteral("live.key"));
    QVERIFY(replaceFile(certs.serverCert, liveCert));
    QVERIFY(replaceFile(certs.serverKey, liveKey));
    AppServerProcess server;
    QVERIFY2(server.start({"--tls-cert", liveCert, "--tls-key", liveKey}), qPrintable(server.errorString()));
    const auto hangUp = [&server] { return ::kill(pid_t(server.processId()), SIGHUP) == 0; };

    // It trusts only the authority, so that it fails should it connect anew
    // once the self-signed certificate is served.
    httplib::SSLClient kept("127.0.0.1", server.port());
    kept.set_ca_cert_path(certs.caCert.toStdString());
    kept.enable_server_certificate_verification(true);
    kept.set_keep_alive(true);
    kept.set_read_timeout(30, 0);
    QCOMPARE(tlsCall(kept), QStringLiteral("200"));
    QVERIFY(freshTlsCall(server.port(), certs.untrustedCert) != QLatin1String("200"));

    QVERIFY(replaceFile(certs.untrustedCert, liveCert));
    QVERIFY(replaceFile(certs.untrustedKey, liveKey));
    QVERIFY(hangUp());
    QTRY_VERIFY_WITH_TIMEOUT(server.standardError().contains("TLS certificate and key read again"), 10000);
    QCOMPARE(freshTlsCall(server.port(), certs.untrustedCert), QStringLiteral("200"));
    QVERIFY(freshTlsCall(server.port(), certs.caCert) != QLatin1String("200"));
    QCOMPARE(tlsCall(kept), QStringLiteral("200"));

    QFile broken(liveCert);
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(broken.write("not a certificate\n") > 0);
    broken.close();
    QVERIFY(hangUp());
    QTRY_VERIFY_WITH_TIMEOUT(server.standardError().contains("the certificate before stays in use"), 10000);
    QCOMPARE(freshTlsCall(server.port(), certs.untrustedCert), QStringLiteral("200"));
    QCOMPARE(tlsCall(kept), QStringLiteral("200"));
    QCOMPARE(server.stop(), 0);
}

// SIGTERM while a large file is on its way: the answer arrives whole and
// the server then ends cleanly.
void TestWireHolders::stopFinishesCallsInFlight()
{
    AppServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(storeLargeFile(server));
    RawHttpClient reader(server.port(), nullptr, 60000);
    QVERIFY(reader.send(request("DownloadFile", body({"10", "", "pos/large.bin", false}))));
    QVERIFY(answerBegun(reader, 30000));
    QVERIFY(::kill(pid_t(server.processId()), SIGTERM) == 0);
    const RawHttpClient::Answer a = reader.read();
    QCOMPARE(a.status, 200);
    QCOMPARE(qint64(a.body.size()), largeFileSize);
    QCOMPARE(server.stop(30000), 0);
}

// A call still in flight at the stop deadline does not keep the server: a
// reader that takes nothing would hold it until the pace drops it.
void TestWireHolders::stopDeadline()
{
    AppServerProcess server;
    QVERIFY2(server.start({"--stop-deadline", "1"}), qPrintable(server.errorString()));
    QVERIFY(storeLargeFile(server));
    RawHttpClient reader(server.port(), nullptr, 60000, 4096);
    QVERIFY(reader.send(request("DownloadFile", body({"10", "", "pos/large.bin", false}))));
    QVERIFY(answerBegun(reader, 30000));
    QVERIFY(::kill(pid_t(server.processId()), SIGTERM) == 0);
    QCOMPARE(server.stop(30000), 1);
    QVERIFY2(server.standardError().contains("calls still in flight after 1 s"), server.standardError().constData());
}

QTEST_GUILESS_MAIN(TestWireHolders)
#include "tst_wireholders.moc"

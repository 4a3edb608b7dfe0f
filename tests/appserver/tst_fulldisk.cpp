/*
 * Fills the disk under a running application server in two steps and watches what uploads and
 * sign-ins do at each level. The server's data folder is a 48 MiB tmpfs, so the real disk is never
 * filled. Two lambdas send the HTTP calls, while freeBytes and fill steer how much room is left.
 * One server process lives through the whole sequence, and without root or a tmpfs mount the test
 * is skipped.
 */
#include "AppServerProcess.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <sys/statvfs.h>
#include <unistd.h>

using vrn::test::AppServerProcess;

namespace {

constexpr char methodPath[] = "/datasnap/rest/TServerMethods/";

std::string body(const QJsonArray &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact).toStdString();
}

// Counts the blocks open to unprivileged users (f_bavail), in bytes, and gives -1 when the path
// can't be queried.
qint64 freeBytes(const QString &folder)
{
    struct statvfs fs{};
    return ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 ? qint64(fs.f_bavail) * qint64(fs.f_frsize) : -1;
}

// Writes a file until it holds the bytes or the file system is full.
void fill(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(1 << 20, 'f');
    for (qint64 written = 0; written < bytes;) {
        const qint64 n = file.write(block.constData(), std::min<qint64>(block.size(), bytes - written));
        // QFile buffers writes, so without the flush a full disk could go unnoticed here. A
        // failure just ends the loop; the caller measures the room left.
        if (n <= 0 || !file.flush())
            break;
        written += n;
    }
}

// A small file system of its own, mounted for the test and gone after it.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString &folder, int mebibytes)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        // A mount command that can't start or exits with an error leaves m_mounted false, and the
        // destructor then has nothing to undo.
        m_mounted = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", QStringLiteral("size=%1m").arg(mebibytes),
                                                                "tmpfs", folder}) == 0;
    }
    ~SmallFileSystem()
    {
        // The lazy unmount (-l) detaches the folder even while a file in it is still open.
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace

// The server on a disk that fills up: saves stop at the reserve while
// sign-ins go on, and once room is made it works again without a restart.
class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void recoversOnceRoomIsMade();
};

void TestFullDisk::recoversOnceRoomIsMade()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    // Declared after dir and before the server: destruction runs in reverse, so the server object
    // goes first, then the mount, then the temporary folder.
    const SmallFileSystem disk(data, 48);
    if (!disk.mounted())
        QSKIP("no tmpfs can be mounted here");
    AppServerProcess server(data);
    QVERIFY2(server.start({"--disk-reserve", "8"}), qPrintable(server.errorString()));

    httplib::Client c("127.0.0.1", server.port());
    c.set_read_timeout(30, 0);
    const auto signIn = [&] {
        const auto r = c.Post((std::string(methodPath) + "OpenData").c_str(),
                              body({"10", "1", "ADMIN", "PKG_FMAIN.PROC_OPEN_ERPUSER", "P_COMPCD=10,P_USERID=ADMIN,P_PASSWD=admin"}),
                              "application/json");
        return r && r->status == 200 ? r->get_header_value("X-VRN-Session") : std::string();
    };
    const auto upload = [&](const std::string &token, const QString &name) {
        httplib::Headers headers{{"X-VRN-Session", token}};
        const QJsonObject bytes{{QStringLiteral("bytes"), QString::fromLatin1(QByteArray(4096, 'u').toBase64())}};
        const auto r = c.Post((std::string(methodPath) + "UploadFile").c_str(), headers,
                              body({"10", "ADMIN", name, bytes, false}), "application/json");
        return r ? QString::number(r->status) + u' ' + QString::fromStdString(r->body).left(200) : QStringLiteral("no answer");
    };

    std::string token = signIn();
    QVERIFY(!token.empty());
    QVERIFY(upload(token, QStringLiteral("before.txt")).startsWith(QStringLiteral("200 ")));

    // Less than the reserve left: uploads stop, sign-ins go on.
    const QString filler = data + QStringLiteral("/filler.bin");
    // Leaves about 4 MiB: with 40 MiB free, 36 MiB are written. The 4 KiB upload would still fit,
    // so its refusal comes from the reserve and not from a failed write.
    fill(filler, freeBytes(data) - (4 << 20));
    const QString refused = upload(token, QStringLiteral("refused.txt"));
    QVERIFY2(refused.startsWith(QStringLiteral("500 ")) && refused.contains(QStringLiteral("[MSG_DISKFULL]")), qPrintable(refused));
    token = signIn();
    QVERIFY(!token.empty());

    // Filled to the last byte by someone else, then freed: no restart needed.
    fill(data + QStringLiteral("/rest.bin"), freeBytes(data) + (1 << 20));
    // The fill above asked for 1 MiB more than was free, so it runs until a write fails.
    QVERIFY2(freeBytes(data) < (1 << 20), qPrintable(QString::number(freeBytes(data))));
    // The answer is not checked; the call gives the server work on the full disk before room is
    // made.
    signIn();
    QVERIFY(QFile::remove(filler));
    QVERIFY(QFile::remove(data + QStringLiteral("/rest.bin")));
    token = signIn();
    QVERIFY(!token.empty());
    const QString after = upload(token, QStringLiteral("after.txt"));
    QVERIFY2(after.startsWith(QStringLiteral("200 ")), qPrintable(after));
    QCOMPARE(server.stop(), 0);
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"

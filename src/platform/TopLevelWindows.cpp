#include "TopLevelWindows.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>
#include <QWidget>

#include <sys/socket.h>
#include <sys/stat.h>
#include <cerrno>
#include <unistd.h>

namespace vrn {

namespace {

constexpr int kConnectTimeout = 500;
// The window presses the button on its own event loop, which may be busy
// for a moment.
constexpr int kAnswerTimeout = 3000;
constexpr qsizetype kMaxRequest = 1024;
constexpr char kPressRequest[] = "press\t";
constexpr char kPressed[] = "pressed\n";
constexpr char kNotPressed[] = "none\n";

// The socket file's mode keeps other users out; the peer's credentials also
// rule out a channel that another user set up under the name first.
bool peerIsCurrentUser(const QLocalSocket &socket)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0
           && cred.uid == ::getuid();
}

bool connectAsCurrentUser(QLocalSocket &socket, const QString &name)
{
    socket.connectToServer(name);
    return socket.waitForConnected(kConnectTimeout) && peerIsCurrentUser(socket);
}

// A folder of the user's own that nobody else can enter, so that no other
// user can take a channel's name first: a real folder (not a link), owned by
// the user, with no rights for group or others.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st{};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & 077) == 0;
}

// XDG_RUNTIME_DIR when it is such a folder, else vrn-<uid> in the temporary
// folder, made so; empty when neither can be had (another user made the
// second one first, or it was opened up).
QString privateChannelFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    const QByteArray own = QFile::encodeName(QDir::tempPath() + QStringLiteral("/vrn-%1").arg(::getuid()));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(own) ? QFile::decodeName(own) : QString();
}

QString withoutMnemonics(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        plain.append(text.at(i));
    }
    return plain;
}

} // namespace

QString windowChannelName(const QString &title)
{
    const QString folder = privateChannelFolder();
    if (folder.isEmpty())
        return {};
    // The title becomes one file name in that folder.
    return QStringLiteral("%1/vrn-window-%2").arg(folder, QString::fromLatin1(QUrl::toPercentEncoding(title)));
}

QString findTopLevelWindow(const QString &title)
{
    const QString name = windowChannelName(title);
    QLocalSocket socket;
    return !name.isEmpty() && connectAsCurrentUser(socket, name) ? name : QString();
}

bool pressChildButton(const QString &window, const QString &caption)
{
    if (window.isEmpty())
        return false;
    QLocalSocket socket;
    if (!connectAsCurrentUser(socket, window))
        return false;
    socket.write(QByteArray(kPressRequest) + caption.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kConnectTimeout))
        return false;
    const QDeadlineTimer deadline(kAnswerTimeout);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine() == kPressed;
}

TopLevelWindowChannel::TopLevelWindowChannel(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = windowChannelName(window->windowTitle());
    if (name.isEmpty())
        return;
    // Listening with access options replaces a socket file of the name, so a
    // live channel is looked for first; a file nobody answers on was left by
    // a window that ended without closing it.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(kConnectTimeout)) {
        QLocalServer::removeServer(name);
        m_server->listen(name);
    }
    connect(m_server, &QLocalServer::newConnection, this, &TopLevelWindowChannel::acceptConnections);
}

TopLevelWindowChannel::~TopLevelWindowChannel() = default;

bool TopLevelWindowChannel::isListening() const
{
    return m_server->isListening();
}

void TopLevelWindowChannel::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsCurrentUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
    }
}

void TopLevelWindowChannel::answer(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        QByteArray request = socket->readLine(kMaxRequest);
        if (!request.endsWith('\n')) {
            socket->abort();
            return;
        }
        request.chop(1);
        bool pressed = false;
        if (request.startsWith(kPressRequest)) {
            const QString caption = QString::fromUtf8(request.mid(qsizetype(sizeof kPressRequest) - 1));
            for (QAbstractButton *button : m_window->findChildren<QAbstractButton *>()) {
                if (button->isEnabled() && withoutMnemonics(button->text()) == caption) {
                    button->click();
                    pressed = true;
                    break;
                }
            }
        }
        socket->write(pressed ? kPressed : kNotPressed);
    }
    if (socket->bytesAvailable() > kMaxRequest)
        socket->abort();
}

} // namespace vrn

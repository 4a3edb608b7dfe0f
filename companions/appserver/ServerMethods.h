#pragma once

#include <QByteArray>
#include <QString>

class QJsonArray;

namespace vrn::appserver {

class Database;
class FileStore;
class ProcedureRegistry;
class SessionStore;

// The answer to one server method call, before it is put on the wire.
struct MethodReply
{
    int status = 200;
    // JSON text; empty when filePath is set.
    QByteArray body;
    // DownloadFile: the file whose bytes are the answer's body.
    QString filePath;
    // Issued by a successful user check, sent back as X-VRN-Session.
    QString sessionToken;
};

// The server class "TServerMethods": ExecProc, OpenProc, OpenData,
// OpenDataSet, OpenDataToStream, DownloadFile and UploadFile on JSON
// parameters, with the session rules of the wire. Thread-safe; the
// procedures run on the calling thread's database connection.
class ServerMethods
{
public:
    // Uploads go below "upload/" of the file store; thumbnails live in a
    // store of their own under the same names.
    ServerMethods(Database &database, const ProcedureRegistry &procedures, SessionStore &sessions,
                  const FileStore &files, const FileStore &thumbnails);

    // method: the last part of the request path; token: the X-VRN-Session
    // header, empty when absent; clientAddress: the peer's IP address, the
    // key of the per-client throttling.
    MethodReply call(const QString &method, const QByteArray &body, const QString &token,
                     const QString &clientAddress = QString());

    // {"error": text}
    static QByteArray errorBody(const QString &text);
    // True for the calls that need no session.
    static bool isOpenCall(const QString &method, const QString &procName);

private:
    MethodReply callProcedure(const QString &method, const QJsonArray &params, const QString &token);
    MethodReply downloadFile(const QJsonArray &params, const QString &token);
    MethodReply uploadFile(const QJsonArray &params, const QString &token);
    // The refusal when the token is no live session of that user; status 0
    // when the call may go on.
    MethodReply checkSession(const QString &where, const QString &userId, const QString &token);

    Database &m_database;
    const ProcedureRegistry &m_procedures;
    SessionStore &m_sessions;
    const FileStore &m_files;
    const FileStore &m_thumbnails;
};

} // namespace vrn::appserver

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class QJsonArray;

namespace vrn::appserver {

class AnswerBudget;
class DiskReserve;
class CallSession;
class Database;
class FileStore;
class ProcedureRegistry;
class SessionStore;
class SignInThrottle;
struct ProcedureCall;
struct ProcedureResult;

// The answer to one server method call, before it is put on the wire.
struct MethodReply
{
    int status = 200;
    // JSON text; empty when filePath is set.
    QByteArray body;
    // A table answer larger than a piece: the rest of the body after
    // `body`, written as the rows are made (see HttpAnswer::more). It steps
    // the statement of the calling thread's database connection, so it is
    // called, and let go, on that thread.
    std::function<bool(QByteArray &piece)> more;
    // DownloadFile: the file whose bytes are the answer's body.
    QString filePath;
    // DownloadFile: the publisher's signature line kept beside the file
    // (<file>.sig), sent as X-VRN-Signature; empty when there is none.
    QByteArray signature;
    // Issued by a successful user check, sent back as X-VRN-Session.
    QString sessionToken;
    // What the answer holds of the answer budget, given back when the last
    // copy goes, once the answer has been sent.
    std::shared_ptr<void> held;
    // Above 0 for a refusal made before any work: the caller may send the
    // call again after this many seconds (Retry-After).
    int retryAfterSeconds = 0;
};

// The server class "TServerMethods": ExecProc, OpenProc, OpenData,
// OpenDataSet, OpenDataToStream, DownloadFile and UploadFile on JSON
// parameters, with the session rules of the wire, the bounds of what a
// request may hold and the throttling of password guesses. Thread-safe; the
// procedures run on the calling thread's database connection.
class ServerMethods
{
public:
    static constexpr int maxParamEntries = 4096;
    // A caller without a live session has only small calls to make (sign-in,
    // password change, downloads): a larger body is refused before it is
    // parsed.
    static constexpr qsizetype maxOpenBodyBytes = 1024 * 1024;
    // Built answers larger than this count against the answer budget until
    // they are sent.
    static constexpr qsizetype budgetedAnswerBytes = 64 * 1024;
    // A table answer goes out in pieces of about this size as its rows are
    // written; one that fits in a piece goes whole.
    static constexpr qsizetype answerPieceBytes = 128 * 1024;
    // What the uploads of one user and of one company may hold in all
    // (MSG_QUOTA beyond); a file uploaded again counts once, with its new size.
    static constexpr int maxUploadsPerUser = 500;
    static constexpr qint64 maxUploadBytesPerUser = 256LL * 1024 * 1024;
    static constexpr int maxUploadsPerCompany = 10000;
    static constexpr qint64 maxUploadBytesPerCompany = 4LL * 1024 * 1024 * 1024;

    // Uploads go below "upload/" of the file store; thumbnails live in a
    // store of their own under the same names.
    ServerMethods(Database &database, const ProcedureRegistry &procedures, SessionStore &sessions,
                  SignInThrottle &throttle, const FileStore &files, const FileStore &thumbnails);
    ~ServerMethods();

    // The budget of the answers built whole; until one is set, a budget of
    // the default size of its own.
    void setAnswerBudget(AnswerBudget &budget) { m_answerBudget = &budget; }
    // Saves and uploads are refused while the disk has less than the reserve
    // free; none set: no reserve.
    void setDiskReserve(const DiskReserve *reserve) { m_diskReserve = reserve; }

    // method: the last part of the request path; token: the X-VRN-Session
    // header, empty when absent; clientAddress: the peer's IP address, the
    // key of the per-client throttling.
    MethodReply call(const QString &method, const QByteArray &body, const QString &token,
                     const QString &clientAddress = QString());

    // {"error": text}
    static QByteArray errorBody(const QString &text);
    // True for the calls that need no session.
    static bool isOpenCall(const QString &method, const QString &procName);

    // True for the procedures that check a password, whose attempts are
    // throttled.
    static bool checksPassword(const QString &procName);

private:
    MethodReply callProcedure(const QString &method, const QJsonArray &params, CallSession &session,
                              const QString &clientAddress);
    // Runs the procedure; a refusal when it may not run, status 0 otherwise.
    MethodReply run(ProcedureCall &call, const QString &clientAddress, ProcedureResult &result);
    MethodReply signOut(const ProcedureCall &call, CallSession &session);
    MethodReply downloadFile(const QJsonArray &params, CallSession &session);
    MethodReply uploadFile(const QJsonArray &params, CallSession &session);
    // Throws the refusal MSG_QUOTA when the uploads that sql counts (files,
    // bytes) are beyond the limits.
    void checkUploadQuota(const QString &method, const QString &sql, const QVariantList &values, int maxFiles,
                          qint64 maxBytes, const QString &whose);
    // Writes the file and its thumbnail. Throws vrn::Exception when it cannot.
    void storeUpload(const QString &name, const QString &path, const QByteArray &bytes, bool withThumbnail,
                     QStringList &createdThumbFolders) const;
    // The refusal when the token is no live session of that company and
    // user; status 0 when the call may go on.
    static MethodReply checkSession(const QString &where, const QString &compCd, const QString &userId,
                                    CallSession &session);

    Database &m_database;
    const ProcedureRegistry &m_procedures;
    SessionStore &m_sessions;
    SignInThrottle &m_throttle;
    const FileStore &m_files;
    const FileStore &m_thumbnails;
    std::unique_ptr<AnswerBudget> m_ownAnswerBudget;
    AnswerBudget *m_answerBudget;
    const DiskReserve *m_diskReserve = nullptr;
};

} // namespace vrn::appserver

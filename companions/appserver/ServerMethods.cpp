/*
 * Answers the JSON calls of the server: a method name and a body go in, and a MethodReply with a
 * status and a body, a file path or a source of further pieces comes out. call() checks the body,
 * takes out the _parameters array and hands it to the file methods or to callProcedure(), which
 * checks the session, reserves memory, runs the procedure through the sign-in throttle and shapes
 * the result as the method asks. The helpers that may refuse return a MethodReply whose status 0
 * means "go on", so their callers must test it before anything else. A CallSession, made once per
 * call, carries the session through these steps. Exceptions become error replies, in which a
 * database failure's detail is replaced by a plain notice.
 */
#include "ServerMethods.h"

#include "AnswerBudget.h"
#include "DiskReserve.h"
#include "BigSaleProcedures.h"
#include "Database.h"
#include "FileStore.h"
#include "JsonWriter.h"
#include "OraError.h"
#include "ProcedureRegistry.h"
#include "SessionStore.h"
#include "SignInThrottle.h"

#include <Exception.h>

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QScopeGuard>

#include <cstdio>
#include <memory>
#include <optional>

namespace vrn::appserver {

namespace {

// Both the first part of the names clients give for uploads and the real folder in the store.
// downloadFile() compares a name's first part with it, and companyUploadName() puts it first.
const QString uploadFolder = QStringLiteral("upload");
// The side in pixels of the square a thumbnail is fitted into, with its proportions kept.
constexpr int thumbnailSize = 128;

enum class ProcMethod { ExecProc, OpenProc, OpenData, OpenDataSet, OpenDataToStream };

struct MethodName
{
    const char *name;
    ProcMethod method;
};

// call() matches these names without regard to case and passes on the spelling given here. The
// code after it compares the method with ==, so a spelling changed here must be changed there too.
const MethodName procMethods[] = {
    {"ExecProc", ProcMethod::ExecProc},
    {"OpenProc", ProcMethod::OpenProc},
    {"OpenData", ProcMethod::OpenData},
    {"OpenDataSet", ProcMethod::OpenDataSet},
    {"OpenDataToStream", ProcMethod::OpenDataToStream},
};

// Passwords travel in but are never sent back in the returned parameter string.
bool isSecretParam(const QString &name)
{
    for (const char *secret : {"P_PASSWD", "P_CURRPWD", "P_NEWPWD", "P_NEWPWDCFM"}) {
        if (name.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

MethodReply errorReply(int status, const QString &text)
{
    MethodReply r;
    r.status = status;
    r.body = ServerMethods::errorBody(text);
    return r;
}

// {"result": [...]}, its elements written by fill.
template<typename Fill>
MethodReply resultReply(Fill fill)
{
    // fill runs before this returns and is not kept, so it may capture the caller's locals by
    // reference.
    MethodReply r;
    r.body.reserve(1024);
    JsonWriter out(r.body);
    out.beginObject();
    out.key("result");
    out.beginArray();
    fill(out);
    out.endArray();
    out.endObject();
    return r;
}

// Where an uploaded file lies in the store: below a folder of the
// uploader's company, so that a user of another company never reaches it
// under the name the client gives ("upload/<name>"). Empty for a company
// code that cannot name a folder.
QString companyUploadName(const QString &compCd, const QString &rest)
{
    // With 1 to 10 ASCII letters or digits, the code can hold no slash or dot and so stays a
    // single folder name. Company "A01" and rest "pos/logo.png" give "upload/A01/pos/logo.png"; a
    // code of "A/1" gives an empty name, which the callers treat as a refusal.
    if (compCd.isEmpty() || compCd.size() > 10)
        return {};
    for (const QChar c : compCd) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80))
            return {};
    }
    return uploadFolder + u'/' + compCd + u'/' + rest;
}

// The first line of <file>.sig: the server only passes on what the
// publisher signed offline; it holds no key itself.
QByteArray signatureBeside(const QString &path)
{
    constexpr qint64 maxSignatureLine = 512;
    // A file without a .sig beside it is normal and gives an empty signature, not an error.
    QFile file(path + QStringLiteral(".sig"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray line = file.readLine(maxSignatureLine).trimmed();
    // A value with control characters would break the answer's head.
    for (const char c : line) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass for a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return {};
    }
    return line;
}

QString methodWhere(const QString &method)
{
    return QStringLiteral("TServerMethods.") + method;
}

MethodReply badParameters(const QString &method, const QString &explanation)
{
    return errorReply(400, OraError::text(methodWhere(method), QStringLiteral("MSG_PARAM"), explanation));
}

MethodReply sessionRefusal(const QString &where, const QString &explanation)
{
    return errorReply(401, OraError::text(where, QStringLiteral("MSG_SESSION"), explanation));
}

// QJsonDocument takes raw control characters inside strings, which JSON
// forbids; one pass over the body finds them.
bool hasControlCharacterInString(const QByteArray &body)
{
    // Looking at single bytes is enough for UTF-8, as the bytes of a longer sequence are all 0x80
    // or above and cannot be taken for a quote, a backslash or a control character. Line breaks
    // between the values are allowed, since they stand outside any string.
    bool inString = false;
    const qsizetype n = body.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = uchar(body.at(i));
        if (!inString) {
            inString = c == '"';
        } else if (c == '\\') {
            // Steps over the escaped byte. In "a\"b" the quote after the backslash would otherwise
            // end the string, and the rest of the body would be read with inside and outside
            // swapped.
            ++i;
        } else if (c == '"') {
            inString = false;
        } else if (c < 0x20) {
            return true;
        }
    }
    return false;
}

bool allStrings(const QJsonArray &params, int first, int count)
{
    for (int i = first; i < first + count; ++i) {
        if (!params.at(i).isString())
            return false;
    }
    return true;
}

// The text that leaves the server for an error inside a procedure: the
// procedure's own refusal as it is, anything else (a database failure) as a
// plain notice, its detail in the server's log only.
QString procedureErrorText(const QString &procName, const QString &message)
{
    if (OraError::isOraText(message))
        return message;
    // The procedure name comes from the request, so no more than 128 characters of it go into the
    // log line.
    std::fprintf(stderr, "vrn-appserver: %s failed: %s\n", qUtf8Printable(procName.left(128)), qUtf8Printable(message));
    std::fflush(stderr);
    return OraError::text(procName, QStringLiteral("MSG_DBERR"), QStringLiteral("The server could not complete the call"));
}

QString returnedParams(const NameValueList &in, const NameValueList &out)
{
    NameValueList list;
    for (int i = 0; i < in.count(); ++i) {
        // An entry without a name cannot be set under one, so it is not echoed; a password is left
        // out here as well.
        const QString name = in.nameAt(i);
        if (!name.isEmpty() && !isSecretParam(name))
            list.setValue(name, in.valueAt(i));
    }
    for (int i = 0; i < out.count(); ++i)
        list.setValue(out.nameAt(i), out.valueAt(i));
    return list.commaText();
}

void writeTable(JsonWriter &out, ProcedureResult &r)
{
    // A procedure that gave no table is answered with an empty one, so that the client still finds
    // a table in that place.
    if (r.table)
        r.table->writeJson(out);
    else
        Table().writeJson(out);
}

// {"result": [...]} with a table among its elements, written in pieces as
// the table gives its rows, so that no more than a piece of its text is
// held at a time.
class TableAnswer
{
public:
    using Fill = std::function<void(JsonWriter &)>;

    // before and after write the elements around the table.
    TableAnswer(Table table, const Fill &before, Fill after)
        : m_table(std::move(table))
        , m_after(std::move(after))
    {
        m_text.reserve(ServerMethods::answerPieceBytes + 4096);
        m_out.beginObject();
        m_out.key("result");
        m_out.beginArray();
        // before is called here and not kept, so it may refer to the caller's locals. after is
        // different: it waits for the last piece.
        before(m_out);
        m_table.writeJsonHead(m_out);
    }

    // Appends the next piece to piece; false once the answer is whole.
    // Throws vrn::Exception when a row cannot be made.
    bool next(QByteArray &piece)
    {
        // The piece with the last rows also gets the closing elements, so the answer is valid JSON
        // once this has returned false. It must not be called again after that, or the end would
        // be written twice.
        const bool more = m_table.writeJsonRows(m_out, ServerMethods::answerPieceBytes);
        if (!more) {
            m_after(m_out);
            m_out.endArray();
            m_out.endObject();
        }
        piece += m_text;
        // Emptied but not replaced: m_out goes on writing into this same buffer, and its reserved
        // memory serves the next piece.
        m_text.resize(0);
        return more;
    }

private:
    Table m_table;
    // Runs in the last next(), which may come long after the call has returned, so it must own
    // whatever it uses.
    Fill m_after;
    QByteArray m_text;
    // Writes into m_text by reference, so m_text has to be declared before it. A copied
    // TableAnswer would have a writer on the other object's buffer, which is why the answer is
    // shared through a pointer.
    JsonWriter m_out{m_text};
};

// callProcedure() hands this one to signOut() when it is called by ExecProc, and the registry does
// not run it then.
const char *const signOutProcedure = "PKG_FMAIN.PROC_DELETE_SESSION";

bool isProcedure(const QString &procName, const char *name)
{
    return procName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// What building the call's answer will hold at its peak, for the answers
// built whole whose size the call tells; 0 when it does not. A table answer
// goes in pieces as its rows are made and holds none; the stream of
// OpenDataToStream holds the table's text beside its base64 in two forms.
qint64 estimatedAnswerBytes(const QString &method, const ProcedureCall &call)
{
    if (method != QLatin1String("OpenDataToStream"))
        return 0;
    return BigSaleProcedures::rowsAsked(call) * (BigSaleProcedures::rowBytesInTable + 4 * BigSaleProcedures::rowBytesAsText);
}

// Refused before the procedure ran: the call may be sent again.
MethodReply busyReply(const QString &procName)
{
    MethodReply reply = errorReply(503, OraError::text(procName, QStringLiteral("MSG_HTTP"),
                                                       QStringLiteral("The server is busy; try again")));
    reply.retryAfterSeconds = 1;
    return reply;
}

} // namespace

// The session of a call's token, looked up once, and only for a call that
// needs it.
class CallSession
{
public:
    CallSession(SessionStore &store, const QString &token)
        : m_store(store)
        , m_token(token)
    {
    }

    const QString &token() const { return m_token; }

    const std::optional<SessionStore::Session> &get()
    {
        // The flag is needed beside the optional, as an empty m_session can mean "not looked up"
        // or "no such session". A token without a session is thus looked up once too.
        if (!m_looked) {
            m_session = m_store.touch(m_token);
            m_looked = true;
        }
        return m_session;
    }

private:
    // The store and the token are held by reference, so a CallSession must not outlive the call()
    // that made it.
    SessionStore &m_store;
    const QString &m_token;
    std::optional<SessionStore::Session> m_session;
    bool m_looked = false;
};

// The budget in use starts as the object's own. Its pointer is taken from m_ownAnswerBudget, which
// must therefore be declared before m_answerBudget, since members are initialized in the order of
// declaration.
ServerMethods::ServerMethods(Database &database, const ProcedureRegistry &procedures, SessionStore &sessions,
                             SignInThrottle &throttle, const FileStore &files, const FileStore &thumbnails)
    : m_database(database)
    , m_procedures(procedures)
    , m_sessions(sessions)
    , m_throttle(throttle)
    , m_files(files)
    , m_thumbnails(thumbnails)
    , m_ownAnswerBudget(std::make_unique<AnswerBudget>())
    , m_answerBudget(m_ownAnswerBudget.get())
{
}

ServerMethods::~ServerMethods() = default;

QByteArray ServerMethods::errorBody(const QString &text)
{
    QByteArray body;
    JsonWriter out(body);
    out.beginObject();
    out.key("error");
    out.string(text);
    out.endObject();
    return body;
}

bool ServerMethods::isOpenCall(const QString &method, const QString &procName)
{
    // Open as a method because downloadFile() asks for a session itself once the name lies below
    // the upload folder.
    if (method.compare(QLatin1String("DownloadFile"), Qt::CaseInsensitive) == 0)
        return true;
    if (method.compare(QLatin1String("OpenData"), Qt::CaseInsensitive) == 0) {
        // Open under OpenData alone: the same procedure called through OpenProc or OpenDataSet
        // needs a session. The procedures that check a password are listed in checksPassword() as
        // well, so a new sign-in procedure belongs in both lists.
        for (const char *open : {"PKG_FSY02020.PROC_HELP_COMPCD", "PKG_FMAIN.PROC_OPEN_POSUSER",
                                 "PKG_FMAIN.PROC_OPEN_ERPUSER", "PROC_HELP_COMMINFO"}) {
            if (procName.compare(QLatin1String(open), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    if (method.compare(QLatin1String("ExecProc"), Qt::CaseInsensitive) == 0)
        return procName.compare(QLatin1String("PKG_FSY03120.PROC_SAVE"), Qt::CaseInsensitive) == 0;
    return false;
}

bool ServerMethods::checksPassword(const QString &procName)
{
    // Being listed here sends a procedure through the throttle in run(), whichever method called
    // it.
    for (const char *name : {"PKG_FMAIN.PROC_OPEN_POSUSER", "PKG_FMAIN.PROC_OPEN_ERPUSER", "PKG_FSY03120.PROC_SAVE"}) {
        if (isProcedure(procName, name))
            return true;
    }
    return false;
}

MethodReply ServerMethods::call(const QString &method, const QByteArray &body, const QString &token,
                                 const QString &clientAddress)
{
    CallSession session(m_sessions, token);
    try {
        // The size is tested before the body is scanned or parsed, so a large body without a
        // session costs neither. A small one does not look up the session here, and an open call
        // may never need it.
        if (body.size() > maxOpenBodyBytes && !session.get())
            return sessionRefusal(methodWhere(method.left(64)),
                                  QStringLiteral("A request body of more than %1 bytes needs a signed-in session").arg(maxOpenBodyBytes));
        if (hasControlCharacterInString(body))
            return badParameters(method, QStringLiteral("A text of the request holds a control character"));
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject())
            return badParameters(method, QStringLiteral("The request body is not a JSON object"));
        const QJsonValue paramsValue = doc.object().value(QStringLiteral("_parameters"));
        if (!paramsValue.isArray())
            return badParameters(method, QStringLiteral("The request has no _parameters array"));
        const QJsonArray params = paramsValue.toArray();

        if (method.compare(QLatin1String("DownloadFile"), Qt::CaseInsensitive) == 0)
            return downloadFile(params, session);
        if (method.compare(QLatin1String("UploadFile"), Qt::CaseInsensitive) == 0)
            return uploadFile(params, session);
        // The name from the table is passed on and not the caller's spelling: "opendata" reaches
        // callProcedure() as "OpenData".
        for (const MethodName &m : procMethods) {
            if (method.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
                return callProcedure(QLatin1String(m.name), params, session, clientAddress);
        }
    } catch (const Exception &e) {
        // Failures of uploadFile() and signOut() end here. An exceeded quota, thrown as Ora text,
        // reaches the client as it is, while a plain message such as "Cannot store ..." goes to
        // the log and the client gets the general notice.
        return errorReply(500, procedureErrorText(methodWhere(method.left(64)), e.message()));
    }
    return errorReply(404, OraError::text(methodWhere(method.left(64)), QStringLiteral("MSG_NOMETHOD"),
                                          QStringLiteral("Unknown server method %1").arg(method.left(64))));
}

MethodReply ServerMethods::checkSession(const QString &where, const QString &compCd, const QString &userId,
                                        CallSession &session)
{
    const auto &s = session.get();
    if (!s)
        return sessionRefusal(where, QStringLiteral("The call needs a signed-in session"));
    // The company must match exactly, the user in any case: a session of "KIM" accepts "kim". No
    // session at all is 401, a session of someone else 403.
    if (compCd != s->compCd)
        return errorReply(403, OraError::text(where, QStringLiteral("MSG_ACCESS"),
                                              QStringLiteral("The call's company is not the session's company")));
    if (userId.compare(s->userId, Qt::CaseInsensitive) != 0)
        return errorReply(403, OraError::text(where, QStringLiteral("MSG_ACCESS"),
                                              QStringLiteral("The call's user is not the session's user")));
    MethodReply ok;
    // Status 0 is no HTTP status; it tells the caller that nothing was refused.
    ok.status = 0;
    return ok;
}

MethodReply ServerMethods::callProcedure(const QString &method, const QJsonArray &params, CallSession &session,
                                         const QString &clientAddress)
{
    if (params.size() != 5 || !allStrings(params, 0, 5))
        return badParameters(method, QStringLiteral("%1 takes CompCD, LangCD, UserID, ProcName and ParamValue as text").arg(method));
    ProcedureCall call;
    call.diskReserve = m_diskReserve;
    call.compCd = params.at(0).toString();
    call.langCd = params.at(1).toString();
    call.userId = params.at(2).toString();
    call.procName = params.at(3).toString();
    if (call.procName.isEmpty())
        return badParameters(method, QStringLiteral("No procedure name"));

    // The session first: a caller without one costs no parsing of its
    // parameters.
    if (!isOpenCall(method, call.procName)) {
        MethodReply refusal = checkSession(call.procName, call.compCd, call.userId, session);
        if (refusal.status != 0)
            return refusal;
    }

    // One entry more than the limit is enough to show that the list is too long, so an oversize
    // string need not be split to its end.
    QStringList entries = NameValueList::splitCommaText(params.at(4).toString(), maxParamEntries + 1);
    if (entries.size() > maxParamEntries)
        return badParameters(method, QStringLiteral("The parameter string has more than %1 entries").arg(maxParamEntries));
    call.params.setEntries(std::move(entries));
    // One value read and another echoed would let a check see what the
    // procedure does not use.
    if (const int duplicate = call.params.firstDuplicate(); duplicate >= 0)
        return badParameters(method, QStringLiteral("Parameter %1 is given more than once").arg(call.params.nameAt(duplicate).left(64)));

    // The sign-out procedure is not an open call, so checkSession() has already passed and there
    // is a session to end.
    if (method == QLatin1String("ExecProc") && isProcedure(call.procName, signOutProcedure))
        return signOut(call, session);

    // An answer built whole reserves its memory first, so that calls at once
    // cannot take the server past its budget.
    std::shared_ptr<AnswerBudget::Reservation> held;
    if (const qint64 estimate = estimatedAnswerBytes(method, call); estimate > 0) {
        held = m_answerBudget->reserve(estimate);
        if (!held)
            return busyReply(call.procName);
    }
    ProcedureResult result;
    // From here on the procedure may have changed data. Every check that refuses the call for its
    // form, its session or the memory budget therefore has to stand above this line.
    MethodReply refusal = run(call, clientAddress, result);
    if (refusal.status != 0)
        return refusal;

    MethodReply reply;
    const QString paramsOut = returnedParams(call.params, result.outParams);
    if (method == QLatin1String("ExecProc")) {
        reply = resultReply([&](JsonWriter &out) { out.variant(result.value); });
    } else if (method == QLatin1String("OpenProc")) {
        reply = resultReply([&](JsonWriter &out) {
            out.string(paramsOut);
            out.variant(result.value);
        });
    } else if (method == QLatin1String("OpenData") || method == QLatin1String("OpenDataSet")) {
        // OpenData answers [parameters, table] and OpenDataSet [table, value]. The two callbacks
        // write whichever element belongs before or after the table, and the other one writes
        // nothing.
        const bool tableFirst = method == QLatin1String("OpenDataSet");
        // A copy for the closing callback, which can run after result is gone.
        const QVariant value = result.value;
        // Shared because reply.more is a std::function, whose content must be copyable; the answer
        // lives as long as a copy of that function does.
        auto answer = std::make_shared<TableAnswer>(
            result.table ? std::move(*result.table) : Table(),
            [&](JsonWriter &out) {
                if (!tableFirst)
                    out.string(paramsOut);
            },
            [tableFirst, value](JsonWriter &out) {
                if (tableFirst)
                    out.variant(value);
            });
        try {
            // A failure in the first piece still has its status to go with it.
            if (answer->next(reply.body))
                reply.more = [answer](QByteArray &piece) { return answer->next(piece); };
        } catch (const Exception &e) {
            return errorReply(500, procedureErrorText(call.procName, e.message()));
        }
    } else {
        // The stream of a table is the table's own JSON text.
        QByteArray stream;
        JsonWriter streamOut(stream);
        writeTable(streamOut, result);
        reply = resultReply([&](JsonWriter &out) {
            out.string(paramsOut);
            out.beginObject();
            out.key("bytes");
            out.string(QString::fromLatin1(stream.toBase64()));
            out.endObject();
        });
    }
    // Comes after the answer has been made: a sign-in whose first piece failed has returned above
    // and leaves no session behind.
    if (result.signedInUser)
        reply.sessionToken = m_sessions.issue(result.signedInCompCd, *result.signedInUser);
    // The estimate gives way to the real size once that is known. An answer that had no estimate
    // is charged afterwards if it is large; for a table sent in pieces, that counts the first
    // piece.
    if (held)
        held->resize(reply.body.size());
    else if (reply.body.size() > budgetedAnswerBytes)
        held = m_answerBudget->charge(reply.body.size());
    // The reply takes the reservation along, so the memory stays counted while the body is still
    // waiting to be sent.
    reply.held = std::move(held);
    return reply;
}

MethodReply ServerMethods::run(ProcedureCall &call, const QString &clientAddress, ProcedureResult &result)
{
    // Stays empty for a procedure that checks no password, and settle() then does nothing.
    std::optional<SignInThrottle::Key> key;
    CredentialCheck check = CredentialCheck::NotMade;
    if (checksPassword(call.procName)) {
        key = SignInThrottle::Key{call.params.value(QStringLiteral("P_COMPCD")), call.params.value(QStringLiteral("P_USERID")),
                                  clientAddress};
        const SignInThrottle::Attempt attempt = m_throttle.begin(*key);
        // A refusal with a time left names the seconds, rounded up so that the client does not
        // come back too early: 1 ms gives 1 second, 2500 ms give 3. A refusal without one is the
        // longer block below.
        if (attempt.refused && attempt.retryAfter.count() > 0)
            return errorReply(429, OraError::text(call.procName, QStringLiteral("MSG_SIGNINWAIT"),
                                                  QStringLiteral("Too many failed sign-in attempts for this user;"
                                                                 " try again in %1 seconds")
                                                      .arg((attempt.retryAfter.count() + 999) / 1000)));
        if (attempt.refused)
            return errorReply(429, OraError::text(call.procName, QStringLiteral("MSG_SIGNINLOCK"),
                                                  QStringLiteral("Too many failed sign-in attempts for this user from this"
                                                                 " address or from this address; sign-in is blocked for up to"
                                                                 " %1 minutes")
                                                      .arg(std::chrono::minutes(SignInThrottle::window).count())));
        // The procedure reports through this pointer whether it checked the password and with what
        // result; settle() reads it afterwards.
        call.credentialCheck = &check;
    }
    // The attempt was counted as a failure before the check.
    const auto settle = [&] {
        if (!key)
            return;
        if (check == CredentialCheck::Accepted)
            m_throttle.succeeded(*key);
        else if (check == CredentialCheck::NotMade)
            m_throttle.abandoned(*key);
    };
    try {
        result = m_procedures.run(call, m_database);
    } catch (const Exception &e) {
        // Needed on this path too: if the database failed before the password was checked, check
        // is still NotMade and the user is not charged with a failed attempt.
        settle();
        return errorReply(500, procedureErrorText(call.procName, e.message()));
    }
    settle();
    MethodReply ok;
    ok.status = 0;
    return ok;
}

MethodReply ServerMethods::signOut(const ProcedureCall &call, CallSession &session)
{
    // The parameters name the session's own company and user, as for every
    // procedure that acts for its caller.
    const ProcedureContext context(call, m_database);
    // Called for the checks they make, not for their results. They stand before end(), so that an
    // exception from them leaves the session as it was.
    context.callCompany();
    context.callUserParam(QStringLiteral("P_USERID"));
    m_sessions.end(session.token());
    return resultReply([](JsonWriter &out) { out.boolean(true); });
}

MethodReply ServerMethods::downloadFile(const QJsonArray &params, CallSession &session)
{
    const QString method = QStringLiteral("DownloadFile");
    if (params.size() != 4 || !allStrings(params, 0, 3) || !params.at(3).isBool())
        return badParameters(method, QStringLiteral("DownloadFile takes CompCD, UserID, FileName as text and DownThumbNail as Boolean"));
    const QString fileName = params.at(2).toString();
    if (!FileStore::isWithinLimits(fileName))
        return badParameters(method, QStringLiteral("The file name has more than %1 characters or %2 parts")
                                         .arg(FileStore::maxNameLength).arg(FileStore::maxNameParts));
    const QString normalized = FileStore::normalizedName(fileName);
    // One reply for a bad name, a missing file and an upload the caller may not see, so that the
    // answer does not tell which of them it was.
    const MethodReply notFound = errorReply(404, OraError::text(methodWhere(method), QStringLiteral("MSG_NOFILE"),
                                                               QStringLiteral("No such file in the store: %1").arg(fileName.left(200))));
    if (normalized.isEmpty())
        return notFound;
    // Uploaded files are for signed-in users only, who name their own
    // company and user; to anyone else they are not there.
    QString stored = normalized;
    // The company's folder is put in after the first part: "upload/logo.png" asked for by company
    // "A01" is looked up as "upload/A01/logo.png". checkSession() has to come first, since the
    // company is taken from the parameters.
    if (normalized.section(u'/', 0, 0) == uploadFolder) {
        if (checkSession(methodWhere(method), params.at(0).toString(), params.at(1).toString(), session).status != 0)
            return notFound;
        stored = companyUploadName(params.at(0).toString(), normalized.section(u'/', 1));
        if (stored.isEmpty())
            return notFound;
    }
    const FileStore &store = params.at(3).toBool() ? m_thumbnails : m_files;
    const QString path = store.existingFile(stored);
    if (path.isEmpty())
        return notFound;
    MethodReply reply;
    reply.filePath = path;
    // Signatures are looked for beside the files of the main store and not beside thumbnails.
    if (&store == &m_files)
        reply.signature = signatureBeside(path);
    return reply;
}

MethodReply ServerMethods::uploadFile(const QJsonArray &params, CallSession &session)
{
    const QString method = QStringLiteral("UploadFile");
    if (params.size() != 5 || !allStrings(params, 0, 3) || !params.at(3).isObject() || !params.at(4).isBool())
        return badParameters(method, QStringLiteral("UploadFile takes CompCD, UserID, FileName as text, the bytes and CreateThumbNail as Boolean"));
    const QJsonValue bytesValue = params.at(3).toObject().value(QStringLiteral("bytes"));
    if (!bytesValue.isString())
        return badParameters(method, QStringLiteral("The file's bytes are not {\"bytes\": base64}"));
    // Without the abort option Qt skips characters that are not base64, and a damaged upload would
    // be stored as if it were whole.
    const auto decoded = QByteArray::fromBase64Encoding(bytesValue.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return badParameters(method, QStringLiteral("The file's bytes are not base64"));

    MethodReply refusal = checkSession(methodWhere(method), params.at(0).toString(), params.at(1).toString(), session);
    if (refusal.status != 0)
        return refusal;
    // Without a disk reserve set, the upload goes ahead unchecked.
    if (m_diskReserve && !m_diskReserve->hasRoom())
        return errorReply(500, OraError::text(methodWhere(method), QStringLiteral("MSG_DISKFULL"),
                                              QStringLiteral("The server's disk is nearly full; nothing more can be saved until room is made")));

    // The stored name, below the company's folder of upload/, must keep
    // within the limits of a name.
    const QString fileName = params.at(2).toString();
    // The two folders count as well: "a/b.png" of company "A01" is measured as
    // "upload/A01/a/b.png", which has four parts.
    if (!FileStore::isWithinLimits(QString(uploadFolder + u'/' + params.at(0).toString() + u'/' + fileName)))
        return badParameters(method, QStringLiteral("The file name has more than %1 characters or %2 parts with upload/ and the company before it")
                                         .arg(FileStore::maxNameLength).arg(FileStore::maxNameParts));
    const QString normalized = FileStore::normalizedName(fileName);
    const QString name = normalized.isEmpty() ? QString() : companyUploadName(params.at(0).toString(), normalized);
    QStringList createdFolders;
    QStringList createdThumbFolders;
    // A name refused at any step ends as an empty path, so the one test below covers them all.
    // createdFolders collects the folders made on the way, for removal if the upload fails.
    const QString path = name.isEmpty() ? QString() : m_files.fileForWrite(name, &createdFolders);
    if (path.isEmpty())
        return errorReply(500, OraError::text(methodWhere(method), QStringLiteral("MSG_FILENAME"),
                                              QStringLiteral("The file name is not allowed: %1").arg(fileName.left(200))));
    // A failed upload leaves none of the folders it made.
    auto removeFolders = qScopeGuard([&] {
        FileStore::removeFolders(createdThumbFolders);
        FileStore::removeFolders(createdFolders);
    });
    const QByteArray &bytes = *decoded;
    // The file's row is written first and the totals counted with it, in
    // the transaction that the files are committed in: a refused or failed
    // upload leaves neither behind.
    Database::inTransaction(m_database.connection(), [&] {
        const QString compCd = params.at(0).toString();
        // checkSession() has passed above, so the optional holds a session. Its spelling of the
        // user is stored and not the caller's, which may differ in case and would then be missed
        // by the count per user.
        const QString userId = session.get()->userId;
        // Uploading under an existing name replaces its row, so the old size drops out of the
        // totals: 2 MB over a file of 5 MB lowers the company's sum by 3 MB. The file then counts
        // for the user who uploaded it last.
        m_database.query(QStringLiteral(
            "INSERT INTO VRN_UPLOAD (COMPCD, FILENAME, USERID, BYTES, UPDATEDT) VALUES (?, ?, ?, ?, ?)"
            " ON CONFLICT (COMPCD, FILENAME) DO UPDATE SET USERID = excluded.USERID, BYTES = excluded.BYTES,"
            " UPDATEDT = excluded.UPDATEDT"),
            {compCd, name, userId, qint64(bytes.size()),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        checkUploadQuota(method, QStringLiteral("SELECT COUNT(*), COALESCE(SUM(BYTES), 0) FROM VRN_UPLOAD WHERE COMPCD = ? AND USERID = ?"),
                         {compCd, userId}, maxUploadsPerUser, maxUploadBytesPerUser, QStringLiteral("the user"));
        checkUploadQuota(method, QStringLiteral("SELECT COUNT(*), COALESCE(SUM(BYTES), 0) FROM VRN_UPLOAD WHERE COMPCD = ?"),
                         {compCd}, maxUploadsPerCompany, maxUploadBytesPerCompany, QStringLiteral("the company"));
        // Last in the transaction, as a renamed file cannot be rolled back: the quotas must have
        // passed by now, and an exception from here still undoes the row.
        storeUpload(name, path, bytes, params.at(4).toBool(), createdThumbFolders);
    });
    // Reached once the transaction has gone through; until then any exception makes the guard
    // remove the new folders.
    removeFolders.dismiss();
    return resultReply([](JsonWriter &out) { out.boolean(true); });
}

void ServerMethods::checkUploadQuota(const QString &method, const QString &sql, const QVariantList &values, int maxFiles,
                                     qint64 maxBytes, const QString &whose)
{
    const StatementScope q = m_database.query(sql, values);
    if (!q->next())
        throw Exception(QStringLiteral("The uploads cannot be counted"));
    // The statement must give the number of files in column 0 and their bytes in column 1. The new
    // row is already among them, so exactly maxFiles files are still allowed and one more is
    // refused.
    if (q->value(0).toLongLong() > maxFiles || q->value(1).toLongLong() > maxBytes) {
        throw Exception(OraError::text(methodWhere(method), QStringLiteral("MSG_QUOTA"),
                                       QStringLiteral("The uploads of %1 would be more than %2 files or %3 bytes; delete some first")
                                           .arg(whose).arg(maxFiles).arg(maxBytes)));
    }
}

void ServerMethods::storeUpload(const QString &name, const QString &path, const QByteArray &bytes, bool withThumbnail,
                                QStringList &createdThumbFolders) const
{
    // Written aside and renamed over, so that a download in progress keeps
    // reading the old file; both files are written before either is renamed.
    QSaveFile file(path);
    // A QSaveFile writes to a temporary file and drops it if destroyed without commit(), so an
    // exception before the commits below leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Cannot store %1: %2").arg(name, file.errorString()));

    std::unique_ptr<QSaveFile> thumbFile;
    if (withThumbnail) {
        // Bytes that Qt cannot read as an image are no error: the file is stored without a
        // thumbnail.
        const QImage image = QImage::fromData(bytes);
        const QString thumbPath = image.isNull() ? QString() : m_thumbnails.fileForWrite(name, &createdThumbFolders);
        if (!thumbPath.isEmpty()) {
            // An image of 640 x 480 becomes 128 x 96. Smaller ones are enlarged the same way: 64 x
            // 32 becomes 128 x 64.
            const QImage thumb = image.scaled(thumbnailSize, thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            thumbFile = std::make_unique<QSaveFile>(thumbPath);
            if (!thumbFile->open(QIODevice::WriteOnly) || !thumb.save(thumbFile.get(), "PNG"))
                throw Exception(QStringLiteral("Cannot store the thumbnail of %1").arg(name));
        }
    }
    if (!file.commit())
        throw Exception(QStringLiteral("Cannot store %1: %2").arg(name, file.errorString()));
    if (thumbFile && !thumbFile->commit())
        throw Exception(QStringLiteral("Cannot store the thumbnail of %1").arg(name));
}

} // namespace vrn::appserver

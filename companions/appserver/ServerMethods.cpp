#include "ServerMethods.h"

#include "Database.h"
#include "FileStore.h"
#include "JsonWriter.h"
#include "OraError.h"
#include "ProcedureRegistry.h"
#include "SessionStore.h"

#include <Exception.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

namespace vrn::appserver {

namespace {

const QString uploadFolder = QStringLiteral("upload");
constexpr int thumbnailSize = 128;

enum class ProcMethod { ExecProc, OpenProc, OpenData, OpenDataSet, OpenDataToStream };

struct MethodName
{
    const char *name;
    ProcMethod method;
};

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

QString methodWhere(const QString &method)
{
    return QStringLiteral("TServerMethods.") + method;
}

MethodReply badParameters(const QString &method, const QString &explanation)
{
    return errorReply(400, OraError::text(methodWhere(method), QStringLiteral("MSG_PARAM"), explanation));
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
    std::fprintf(stderr, "vrn-appserver: %s failed: %s\n", qUtf8Printable(procName.left(128)), qUtf8Printable(message));
    std::fflush(stderr);
    return OraError::text(procName, QStringLiteral("MSG_DBERR"), QStringLiteral("The server could not complete the call"));
}

QString returnedParams(const NameValueList &in, const NameValueList &out)
{
    NameValueList list;
    for (int i = 0; i < in.count(); ++i) {
        const QString name = in.nameAt(i);
        if (!name.isEmpty() && !isSecretParam(name))
            list.setValue(name, in.valueAt(i));
    }
    for (int i = 0; i < out.count(); ++i)
        list.setValue(out.nameAt(i), out.valueAt(i));
    return list.commaText();
}

void writeTable(JsonWriter &out, const ProcedureResult &r)
{
    if (r.table)
        r.table->writeJson(out);
    else
        Table().writeJson(out);
}

} // namespace

ServerMethods::ServerMethods(Database &database, const ProcedureRegistry &procedures, SessionStore &sessions,
                             const FileStore &files, const FileStore &thumbnails)
    : m_database(database)
    , m_procedures(procedures)
    , m_sessions(sessions)
    , m_files(files)
    , m_thumbnails(thumbnails)
{
}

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
    if (method.compare(QLatin1String("DownloadFile"), Qt::CaseInsensitive) == 0)
        return true;
    if (method.compare(QLatin1String("OpenData"), Qt::CaseInsensitive) == 0) {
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

MethodReply ServerMethods::call(const QString &method, const QByteArray &body, const QString &token,
                                 const QString &clientAddress)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return badParameters(method, QStringLiteral("The request body is not a JSON object"));
    const QJsonValue paramsValue = doc.object().value(QStringLiteral("_parameters"));
    if (!paramsValue.isArray())
        return badParameters(method, QStringLiteral("The request has no _parameters array"));
    const QJsonArray params = paramsValue.toArray();
    Q_UNUSED(clientAddress);

    try {
        if (method.compare(QLatin1String("DownloadFile"), Qt::CaseInsensitive) == 0)
            return downloadFile(params, token);
        if (method.compare(QLatin1String("UploadFile"), Qt::CaseInsensitive) == 0)
            return uploadFile(params, token);
        for (const MethodName &m : procMethods) {
            if (method.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
                return callProcedure(QLatin1String(m.name), params, token);
        }
    } catch (const Exception &e) {
        return errorReply(500, procedureErrorText(methodWhere(method), e.message()));
    }
    return errorReply(404, OraError::text(methodWhere(method.left(64)), QStringLiteral("MSG_NOMETHOD"),
                                          QStringLiteral("Unknown server method %1").arg(method.left(64))));
}

MethodReply ServerMethods::checkSession(const QString &where, const QString &userId, const QString &token)
{
    const auto session = m_sessions.touch(token);
    if (!session)
        return errorReply(401, OraError::text(where, QStringLiteral("MSG_SESSION"),
                                              QStringLiteral("The call needs a signed-in session")));
    if (userId.compare(session->userId, Qt::CaseInsensitive) != 0)
        return errorReply(403, OraError::text(where, QStringLiteral("MSG_ACCESS"),
                                              QStringLiteral("The call's user is not the session's user")));
    MethodReply ok;
    ok.status = 0;
    return ok;
}

MethodReply ServerMethods::callProcedure(const QString &method, const QJsonArray &params, const QString &token)
{
    if (params.size() != 5 || !allStrings(params, 0, 5))
        return badParameters(method, QStringLiteral("%1 takes CompCD, LangCD, UserID, ProcName and ParamValue as text").arg(method));
    ProcedureCall call;
    call.compCd = params.at(0).toString();
    call.langCd = params.at(1).toString();
    call.userId = params.at(2).toString();
    call.procName = params.at(3).toString();
    call.params.setCommaText(params.at(4).toString());
    if (call.procName.isEmpty())
        return badParameters(method, QStringLiteral("No procedure name"));

    if (!isOpenCall(method, call.procName)) {
        MethodReply refusal = checkSession(call.procName, call.userId, token);
        if (refusal.status != 0)
            return refusal;
    }

    ProcedureResult result;
    try {
        result = m_procedures.run(call, m_database);
    } catch (const Exception &e) {
        return errorReply(500, procedureErrorText(call.procName, e.message()));
    }

    MethodReply reply;
    const QString paramsOut = returnedParams(call.params, result.outParams);
    if (method == QLatin1String("ExecProc")) {
        reply = resultReply([&](JsonWriter &out) { out.variant(result.value); });
    } else if (method == QLatin1String("OpenProc")) {
        reply = resultReply([&](JsonWriter &out) {
            out.string(paramsOut);
            out.variant(result.value);
        });
    } else if (method == QLatin1String("OpenData")) {
        reply = resultReply([&](JsonWriter &out) {
            out.string(paramsOut);
            writeTable(out, result);
        });
    } else if (method == QLatin1String("OpenDataSet")) {
        reply = resultReply([&](JsonWriter &out) {
            writeTable(out, result);
            out.variant(result.value);
        });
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
    if (result.signedInUser)
        reply.sessionToken = m_sessions.issue(result.signedInCompCd, *result.signedInUser);
    return reply;
}

MethodReply ServerMethods::downloadFile(const QJsonArray &params, const QString &token)
{
    const QString method = QStringLiteral("DownloadFile");
    if (params.size() != 4 || !allStrings(params, 0, 3) || !params.at(3).isBool())
        return badParameters(method, QStringLiteral("DownloadFile takes CompCD, UserID, FileName as text and DownThumbNail as Boolean"));
    const QString fileName = params.at(2).toString();
    const QString normalized = FileStore::normalizedName(fileName);
    const MethodReply notFound = errorReply(404, OraError::text(methodWhere(method), QStringLiteral("MSG_NOFILE"),
                                                               QStringLiteral("No such file in the store: %1").arg(fileName.left(200))));
    if (normalized.isEmpty())
        return notFound;
    // Uploaded files are for signed-in users only.
    if (normalized.section(u'/', 0, 0) == uploadFolder) {
        const auto session = m_sessions.touch(token);
        if (!session || params.at(1).toString().compare(session->userId, Qt::CaseInsensitive) != 0)
            return notFound;
    }
    const FileStore &store = params.at(3).toBool() ? m_thumbnails : m_files;
    const QString path = store.existingFile(normalized);
    if (path.isEmpty())
        return notFound;
    MethodReply reply;
    reply.filePath = path;
    return reply;
}

MethodReply ServerMethods::uploadFile(const QJsonArray &params, const QString &token)
{
    const QString method = QStringLiteral("UploadFile");
    if (params.size() != 5 || !allStrings(params, 0, 3) || !params.at(3).isObject() || !params.at(4).isBool())
        return badParameters(method, QStringLiteral("UploadFile takes CompCD, UserID, FileName as text, the bytes and CreateThumbNail as Boolean"));
    const QJsonValue bytesValue = params.at(3).toObject().value(QStringLiteral("bytes"));
    if (!bytesValue.isString())
        return badParameters(method, QStringLiteral("The file's bytes are not {\"bytes\": base64}"));
    const auto decoded = QByteArray::fromBase64Encoding(bytesValue.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return badParameters(method, QStringLiteral("The file's bytes are not base64"));

    MethodReply refusal = checkSession(methodWhere(method), params.at(1).toString(), token);
    if (refusal.status != 0)
        return refusal;

    const QString normalized = FileStore::normalizedName(params.at(2).toString());
    const QString name = uploadFolder + u'/' + normalized;
    const QString path = normalized.isEmpty() ? QString() : m_files.fileForWrite(name);
    if (path.isEmpty())
        return errorReply(500, OraError::text(methodWhere(method), QStringLiteral("MSG_FILENAME"),
                                              QStringLiteral("The file name is not allowed: %1").arg(params.at(2).toString().left(200))));
    const QByteArray &bytes = *decoded;
    // Written aside and renamed over, so that a download in progress keeps
    // reading the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot store %1: %2").arg(name, file.errorString()));

    if (params.at(4).toBool()) {
        const QImage image = QImage::fromData(bytes);
        const QString thumbPath = m_thumbnails.fileForWrite(name);
        if (!image.isNull() && !thumbPath.isEmpty()) {
            const QImage thumb = image.scaled(thumbnailSize, thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QSaveFile thumbFile(thumbPath);
            if (!thumbFile.open(QIODevice::WriteOnly) || !thumb.save(&thumbFile, "PNG") || !thumbFile.commit())
                throw Exception(QStringLiteral("Cannot store the thumbnail of %1").arg(name));
        }
    }
    return resultReply([](JsonWriter &out) { out.boolean(true); });
}

} // namespace vrn::appserver

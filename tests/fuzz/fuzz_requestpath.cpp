// The reference server's request path under libFuzzer. The first byte of an
// input picks what the rest is ((byte & 7) % 6, so that "0" to "5" name the
// layers in the seed files):
//   0  bytes of a connection for the request reader, offered once whole and
//      once in pieces whose size the second byte gives: both must read the
//      same requests and refusals;
//   1  bytes of a connection as the server takes them: each whole request
//      goes to the server methods on a demo database, whose answer must be
//      well formed; an X-VRN-Session of "@" stands for the latest session
//      (signed in before the run, or by a call of the same input);
//   2  a parameter string as UTF-8, 3 the same as UTF-16 code units: the
//      name-value list must read back what it writes and find by name what a
//      comparison without regard to case finds;
//   4  a file name (UTF-8) for the file store, which must keep every path
//      it gives inside itself and leave no folder it made;
//   5  the JSON of a table a client sends in P_DATA: a table read keeps
//      within the limits of columns and rows, with no column name twice.
// A broken rule aborts, so libFuzzer keeps the input.
#include "AppServer.h"
#include "DataParam.h"
#include "Database.h"
#include "DemoData.h"
#include "FileStore.h"
#include "GridInfoProcedures.h"
#include "MenuProcedures.h"
#include "NoticeProcedures.h"
#include "OraError.h"
#include "PasswordHash.h"
#include "PasswordProcedures.h"
#include "ProcedureRegistry.h"
#include "RequestReader.h"
#include "ServerMethods.h"
#include "SessionStore.h"
#include "ShopProcedures.h"
#include "SignInProcedures.h"
#include "SignInThrottle.h"
#include "StartUpProcedures.h"

#include <Exception.h>

#include <NameValueList.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace vrn;
using namespace vrn::appserver;

namespace {

// Printable ASCII as it is, anything else as \uXXXX, so that the report
// shows every code unit of a text.
QString shown(QStringView text)
{
    QString out;
    for (const QChar c : text) {
        if ((c.unicode() >= 0x20 && c.unicode() < 0x7f) || c == u'\n')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
    }
    return out;
}

[[noreturn]] void fail(const char *rule, const QString &detail = QString())
{
    std::fprintf(stderr, "fuzz_requestpath: %s\n%s\n", rule, qUtf8Printable(shown(QStringView(detail).left(3000))));
    std::fflush(stderr);
    std::abort();
}

void require(bool holds, const char *rule, const QString &detail = QString())
{
    if (!holds)
        fail(rule, detail);
}

QString latin1(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

using State = RequestReader::State;

// What the reader made of one request, or where it stopped at the end of
// the bytes.
struct ReadEvent
{
    // Where the request began in the connection's bytes.
    std::size_t begin = 0;
    State state = State::Head;
    int status = 0;
    bool keepAfterRefusal = false;
    std::string method;
    std::string path;
    std::string token;
    std::string body;
    int minorVersion = 0;
    bool keepAlive = false;
    bool expectContinue = false;
    std::size_t contentLength = 0;
    std::size_t bodyRemaining = 0;
    bool started = false;

    bool operator==(const ReadEvent &) const = default;

    QString describe() const
    {
        return QStringLiteral("at %9: state %1 status %2 keep %3 method '%4' path '%5' length %6 remaining %7 started %8")
            .arg(int(state))
            .arg(status)
            .arg(int(keepAfterRefusal))
            .arg(latin1(method), latin1(path))
            .arg(contentLength)
            .arg(bodyRemaining)
            .arg(int(started))
            .arg(begin);
    }
};

ReadEvent eventOf(const RequestReader &reader, std::size_t begin)
{
    ReadEvent e;
    e.begin = begin;
    e.state = reader.state();
    e.started = reader.started();
    if (e.state == State::Refused) {
        e.status = reader.refusalStatus();
        e.keepAfterRefusal = reader.keepAfterRefusal();
        return e;
    }
    if (e.state == State::Head)
        return e;
    const HttpRequestHead &head = reader.head();
    e.method = head.method;
    e.path = head.path;
    e.token = head.sessionToken;
    e.minorVersion = head.minorVersion;
    e.keepAlive = head.keepAlive;
    e.expectContinue = head.expectContinue;
    e.contentLength = head.contentLength;
    e.bodyRemaining = reader.bodyRemaining();
    if (e.state == State::Complete)
        e.body = reader.body();
    return e;
}

// The rules every request the reader lets through, and every refusal, keep
// whatever the bytes.
void checkEvent(const ReadEvent &e, const RequestReader::Limits &limits)
{
    if (e.state == State::Complete) {
        require(!e.method.empty(), "a whole request has a method", e.describe());
        require(!e.path.empty() && e.path.front() == '/', "a whole request's path begins with /", e.describe());
        require(e.path.find('?') == std::string::npos, "a path comes without its query", e.describe());
        require(e.body.size() == e.contentLength, "a whole body has its Content-Length", e.describe());
        require(e.contentLength <= limits.maxBodyBytes, "a whole body is within the limit", e.describe());
        require(e.minorVersion == 0 || e.minorVersion == 1, "a whole request is HTTP/1.0 or 1.1", e.describe());
    } else if (e.state == State::Refused) {
        for (const int status : {400, 411, 413, 431, 505}) {
            if (e.status == status) {
                require(!e.keepAfterRefusal || status == 413, "only a dropped body keeps the connection", e.describe());
                return;
            }
        }
        fail("a refusal has a status of the wire", e.describe());
    }
}

// Offers the bytes as a connection gets them, `chunk` at a time, what the
// reader leaves offered again with the next ones; each whole request is
// taken and the reader reset, as the server does.
template<typename Take>
void readConnection(std::string_view bytes, std::size_t chunk, const RequestReader::Limits &limits, Take take)
{
    RequestReader reader(limits);
    std::size_t taken = 0;
    std::size_t begin = 0;
    std::size_t arrived = std::min(chunk, bytes.size());
    for (;;) {
        const std::size_t offered = arrived - taken;
        const std::size_t used = reader.feed(bytes.substr(taken, offered));
        require(used <= offered, "the reader takes no more than it is offered");
        taken += used;
        const State state = reader.state();
        if (state == State::Complete || state == State::Refused) {
            const bool goOn = take(reader, begin);
            if (!goOn || (state == State::Refused && !reader.keepAfterRefusal()))
                return;
            reader.reset();
            begin = taken;
            continue;
        }
        if (arrived == bytes.size()) {
            take(reader, begin);
            return;
        }
        arrived = std::min(arrived + chunk, bytes.size());
    }
}

std::vector<ReadEvent> readEvents(std::string_view bytes, std::size_t chunk, const RequestReader::Limits &limits)
{
    std::vector<ReadEvent> events;
    readConnection(bytes, chunk, limits, [&](const RequestReader &reader, std::size_t begin) {
        events.push_back(eventOf(reader, begin));
        checkEvent(events.back(), limits);
        return true;
    });
    return events;
}

// A malformed head is refused for what the reader sees first, and that can
// depend on how its bytes arrive: 431 in one reading and 400 in the other,
// or a refusal in one while the other still waits for the head's end. Both
// are the same answer as long as the waiting reading refuses too once more
// bytes come (at the latest when the head passes the limit) and neither
// keeps the connection.
bool refusedInBoth(const std::vector<ReadEvent> &a, std::size_t chunkA, const std::vector<ReadEvent> &b,
                   std::size_t chunkB, std::string_view bytes, const RequestReader::Limits &limits)
{
    if (a.size() != b.size() || !std::equal(a.begin(), a.end() - 1, b.begin()))
        return false;
    const ReadEvent &x = a.back();
    const ReadEvent &y = b.back();
    if (x.begin != y.begin || (x.state != State::Refused && y.state != State::Refused))
        return false;
    const auto refusesInTheEnd = [&](const ReadEvent &e, std::size_t chunk) {
        if (e.state == State::Refused)
            return !e.keepAfterRefusal;
        if (e.state != State::Head)
            return false;
        std::string more(bytes);
        more.append(limits.maxHeadBytes + 1, 'x');
        const std::vector<ReadEvent> events = readEvents(more, chunk, limits);
        return events.size() == a.size() && events.back().state == State::Refused && !events.back().keepAfterRefusal;
    };
    return refusesInTheEnd(x, chunkA) && refusesInTheEnd(y, chunkB);
}

void fuzzReaderSplits(std::string_view input)
{
    if (input.empty())
        return;
    // Limits small enough for an input to cross them.
    RequestReader::Limits limits;
    limits.maxHeadBytes = 512;
    limits.maxBodyBytes = 256;
    const std::size_t chunk = 1 + std::uint8_t(input.front());
    const std::string_view bytes = input.substr(1);
    const std::vector<ReadEvent> whole = readEvents(bytes, bytes.size() + 1, limits);
    const std::vector<ReadEvent> pieces = readEvents(bytes, chunk, limits);
    if (whole == pieces || refusedInBoth(whole, bytes.size() + 1, pieces, chunk, bytes, limits))
        return;
    QString detail = QStringLiteral("pieces of %1 bytes\nwhole:").arg(chunk);
    for (const ReadEvent &e : whole)
        detail += QStringLiteral("\n  ") + e.describe();
    detail += QStringLiteral("\nin pieces:");
    for (const ReadEvent &e : pieces)
        detail += QStringLiteral("\n  ") + e.describe();
    fail("the reader reads the same however the bytes arrive", detail);
}

// The server method named by the path, as the server's HTTP side takes it;
// empty when the path names none.
std::string_view methodOf(std::string_view path)
{
    constexpr std::string_view prefix = "/datasnap/rest/TServerMethods/";
    if (path.size() <= prefix.size() || path.substr(0, prefix.size()) != prefix)
        return {};
    const std::string_view name = path.substr(prefix.size());
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return {};
    }
    return name;
}

bool isHexToken(const QString &token)
{
    if (token.size() != 64)
        return false;
    for (const QChar c : token) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// The server methods as vrn-appserver builds them, on a demo database in a
// temporary folder, with a clock that stands still so that sessions and the
// sign-in throttle answer the same to the same input. An input that changed
// rows gets the database file back as it was before the run (procedures
// open transactions of their own, so none can wrap an input), and its
// uploads are removed: no input changes what the next one finds.
class Server
{
public:
    Server()
        : m_databasePath(m_dir.filePath(QStringLiteral("appserver.db")))
        , m_pristinePath(m_dir.filePath(QStringLiteral("pristine.db")))
        , m_files(m_dir.filePath(QStringLiteral("files")))
        , m_thumbnails(m_dir.filePath(QStringLiteral("thumbs")))
        , m_database(DatabaseSettings::sqliteFile(m_databasePath))
        , m_now(std::chrono::system_clock::now())
        , m_sessions(m_database, std::chrono::hours(12), [this] { return m_now; })
        , m_throttle(m_database, [this] { return m_now; })
        , m_methods(m_database, m_procedures, m_sessions, m_throttle, m_files, m_thumbnails)
    {
        require(m_dir.isValid(), "a temporary folder for the server");
        DemoData::prepare(m_database, m_files);
        SignInProcedures::registerAll(m_procedures);
        PasswordProcedures::registerAll(m_procedures);
        StartUpProcedures::registerAll(m_procedures);
        MenuProcedures::registerAll(m_procedures);
        NoticeProcedures::registerAll(m_procedures);
        ShopProcedures::registerAll(m_procedures);
        GridInfoProcedures::registerAll(m_procedures);
        // Not the generated sales table: it answers up to a million rows by
        // design, more than a run under the sanitizers holds in memory.

        // One round of hashing: a sign-in costs an input no time, and the
        // check is the same.
        QSqlDatabase db = m_database.connection();
        Database::exec(db, QStringLiteral("UPDATE VRN_USER SET PWHASH = ? WHERE USERID = 'ADMIN'"),
                       {PasswordHash::create(QStringLiteral("admin"), 1)});
        Database::exec(db, QStringLiteral("UPDATE VRN_USER SET PWHASH = ? WHERE USERID <> 'ADMIN'"),
                       {PasswordHash::create(QStringLiteral("1234"), 1)});
        // A file outside the store, reached through a link inside it: no
        // answer may name it.
        QFile outside(m_dir.filePath(QStringLiteral("outside.txt")));
        require(outside.open(QIODevice::WriteOnly) && outside.write("outside") == 7, "a file outside the store");
        outside.close();
        require(QFile::link(outside.fileName(), m_files.root() + QStringLiteral("/pos/link_out")), "a link out of the store");
        require(QFile::link(m_dir.path(), m_files.root() + QStringLiteral("/dir_out")), "a folder link out of the store");

        const QByteArray signIn = R"({"_parameters":["10","1","ADMIN","PKG_FMAIN.PROC_OPEN_ERPUSER",)"
                                  R"("P_COMPCD=10,P_USERID=ADMIN,P_PASSWD=admin"]})";
        m_signedIn = m_methods.call(QStringLiteral("OpenData"), signIn, QString(), QStringLiteral("127.0.0.1")).sessionToken;
        require(!m_signedIn.isEmpty(), "the demo administrator signs in");
        // Closed, the database is one file with everything in it.
        m_database.releaseThreadConnection();
        require(QFile::copy(m_databasePath, m_pristinePath), "a copy of the prepared database");
    }

    ~Server() { m_database.releaseThreadConnection(); }

    const FileStore &files() const { return m_files; }

    void serve(std::string_view bytes)
    {
        m_token = m_signedIn;
        const qint64 changesBefore = totalChanges();
        const auto restore = qScopeGuard([&] {
            if (totalChanges() != changesBefore)
                restoreDatabase();
            QDir(m_files.root() + QStringLiteral("/upload")).removeRecursively();
            QDir(m_thumbnails.root() + QStringLiteral("/upload")).removeRecursively();
        });
        RequestReader::Limits limits;
        limits.maxHeadBytes = AppServer::maxHeadBytes;
        limits.maxBodyBytes = AppServer::maxBodyBytes;
        readConnection(bytes, bytes.size() + 1, limits, [&](const RequestReader &reader, std::size_t) {
            if (reader.state() != State::Complete)
                return false;
            answer(reader.head(), reader.body());
            return reader.head().keepAlive;
        });
    }

private:
    // Rows changed on this thread's connection since it was opened.
    qint64 totalChanges()
    {
        const StatementScope q = m_database.query(QStringLiteral("SELECT total_changes()"));
        require(q->next(), "the database counts its changes");
        return q->value(0).toLongLong();
    }

    void restoreDatabase()
    {
        m_database.releaseThreadConnection();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(m_databasePath + QLatin1String(suffix));
        require(QFile::copy(m_pristinePath, m_databasePath), "the prepared database back");
    }

    void answer(const HttpRequestHead &head, std::string_view body)
    {
        const std::string_view method = methodOf(head.path);
        if (method.empty() || head.method != "POST")
            return;
        // The body in a block of its own size, so that a read past its end
        // shows.
        const std::unique_ptr<char[]> copy(new char[body.size()]);
        std::copy(body.begin(), body.end(), copy.get());
        const QByteArray bodyBytes = QByteArray::fromRawData(copy.get(), qsizetype(body.size()));
        const QString token = head.sessionToken == "@" ? m_token : latin1(head.sessionToken);
        const MethodReply reply = m_methods.call(latin1(method), bodyBytes, token, QStringLiteral("127.0.0.1"));
        checkReply(reply, latin1(method) + u' ' + QString::fromUtf8(body.data(), qsizetype(std::min<std::size_t>(body.size(), 500))));
        if (!reply.sessionToken.isEmpty())
            m_token = reply.sessionToken;
    }

    bool isInStore(const QString &path) const
    {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return !canonical.isEmpty()
            && (canonical.startsWith(m_files.root() + u'/') || canonical.startsWith(m_thumbnails.root() + u'/'));
    }

    void checkReply(const MethodReply &reply, const QString &call) const
    {
        if (!reply.filePath.isEmpty()) {
            require(reply.status == 200 && reply.body.isEmpty(), "a file answer is a 200 without a JSON body", call);
            require(isInStore(reply.filePath), "an answered file is inside the store", call + u'\n' + reply.filePath);
            require(QFileInfo(reply.filePath).isFile(), "an answered file is a file", call + u'\n' + reply.filePath);
            return;
        }
        const QString detail = call + QStringLiteral("\nanswer %1: ").arg(reply.status) + QString::fromUtf8(reply.body.left(1000));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
        require(error.error == QJsonParseError::NoError && doc.isObject(), "an answer is a JSON object", detail);
        const QJsonObject object = doc.object();
        if (reply.status == 200) {
            require(object.value(QStringLiteral("result")).isArray(), "a 200 answer holds a result array", detail);
        } else {
            const QJsonValue text = object.value(QStringLiteral("error"));
            require(text.isString() && OraError::isOraText(text.toString()), "an error answer holds a text of the database's form", detail);
            require(reply.status >= 400 && reply.status < 600, "an error answer has an error status", detail);
        }
        if (!reply.sessionToken.isEmpty()) {
            require(reply.status == 200, "only an accepted call issues a session", detail);
            require(isHexToken(reply.sessionToken), "a session token is 32 random bytes in hexadecimal", detail);
        }
    }

    QTemporaryDir m_dir;
    QString m_databasePath;
    QString m_pristinePath;
    FileStore m_files;
    FileStore m_thumbnails;
    Database m_database;
    std::chrono::system_clock::time_point m_now;
    ProcedureRegistry m_procedures;
    SessionStore m_sessions;
    SignInThrottle m_throttle;
    ServerMethods m_methods;
    QString m_signedIn;
    QString m_token;
};

Server &server()
{
    static Server s;
    return s;
}

// The first entry whose name equals `name` as QString::compare without
// regard to case says, found by walking the entries.
int walkIndex(const NameValueList &list, QStringView name)
{
    for (int i = 0; i < list.count(); ++i) {
        const QString &e = list.entry(i);
        const qsizetype eq = e.indexOf(u'=');
        if (eq >= 0 && QStringView(e).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The walk is quadratic: long lists are checked on their first names only.
constexpr int checkedNames = 128;

void checkIndex(const NameValueList &list, const QString &where)
{
    const int n = std::min(list.count(), checkedNames);
    int firstDuplicate = -1;
    for (int i = 0; i < n; ++i) {
        const QString &e = list.entry(i);
        const qsizetype eq = e.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = e.left(eq);
        const int walked = walkIndex(list, name);
        for (const QString &probe : {name, name.toUpper(), name.toLower(), name.toCaseFolded()}) {
            require(list.indexOfName(probe) == walkIndex(list, probe), "a name is found where a comparison finds it",
                    where + QStringLiteral("\nname '%1' probe '%2'").arg(name, probe));
        }
        require(list.value(name) == list.valueAt(walked), "a value is the first entry's", where + QStringLiteral("\nname '") + name + u'\'');
        if (walked != i && firstDuplicate < 0)
            firstDuplicate = i;
    }
    if (list.count() <= checkedNames)
        require(list.firstDuplicate() == firstDuplicate, "the first repeated name is the first a comparison finds twice",
                where + QStringLiteral("\nexpected %1, got %2").arg(firstDuplicate).arg(list.firstDuplicate()));
}

void fuzzParameterString(const QString &text)
{
    NameValueList list;
    list.setCommaText(text);
    const QString where = QStringLiteral("text '") + text.left(500) + u'\'';
    for (const QString &e : list.entries())
        require(!e.isEmpty(), "no entry of a comma text is empty", where);

    NameValueList again;
    again.setCommaText(list.commaText());
    require(again == list, "a comma text reads back as written", where + QStringLiteral("\nwritten '") + list.commaText().left(500) + u'\'');

    const qsizetype bound = list.count() / 2;
    require(NameValueList::splitCommaText(text, bound) == list.entries().mid(0, bound), "a bounded read takes the first entries", where);

    checkIndex(list, where);

    // Changes through the index: every third name removed, the others given
    // a value of their own under the name in lower case where that is the
    // same name (a lone surrogate becomes U+FFFD).
    const int n = std::min(list.count(), checkedNames);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names.append(list.nameAt(i));
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (i % 3 == 0) {
            list.remove(name);
            require(list.indexOfName(name) == walkIndex(list, name), "a removed name is found where a comparison finds it", where);
        } else {
            const QString value = QStringLiteral("v%1").arg(i);
            const QString lower = name.toLower();
            list.setValue(name.compare(lower, Qt::CaseInsensitive) == 0 ? lower : name, value);
            require(list.value(name) == value, "a value set is the value read", where + QStringLiteral("\nname '") + name + u'\'');
        }
        checkIndex(list, where + QStringLiteral("\nafter change %1 of '%2'").arg(i).arg(name));
    }
}

void fuzzFileName(const QString &name)
{
    const FileStore &store = server().files();
    const QString where = QStringLiteral("name '") + name.left(500) + u'\'';
    const QString normalized = FileStore::normalizedName(name);
    require(normalized.isEmpty() || FileStore::isWithinLimits(name), "a name beyond the limits is refused", where);
    if (!normalized.isEmpty()) {
        require(FileStore::normalizedName(normalized) == normalized, "a normalized name stays as it is", where);
        require(!normalized.contains(u'\\'), "a normalized name has no backslash", where);
        for (const QString &part : normalized.split(u'/'))
            require(!part.isEmpty() && part != QLatin1String("..") && part != QLatin1String("."), "a normalized name has no empty, . or .. part", where);
    }

    const QString found = store.existingFile(name);
    if (!found.isEmpty()) {
        require(found.startsWith(store.root() + u'/') && QFileInfo(found).isFile(), "an existing file is a file inside the store",
                where + u'\n' + found);
    }

    QStringList created;
    const QString target = store.fileForWrite(name, &created);
    if (target.isEmpty()) {
        require(created.isEmpty(), "a refused name makes no folder", where);
        return;
    }
    require(!normalized.isEmpty(), "only a safe name is written", where);
    const QString folder = QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath();
    require(folder == store.root() || folder.startsWith(store.root() + u'/'), "a file is written inside the store",
            where + u'\n' + target);
    require(!QFileInfo(target).isSymLink(), "a file is not written through a link", where + u'\n' + target);
    for (const QString &f : created)
        require(f.startsWith(store.root() + u'/'), "a folder is made inside the store", where + u'\n' + f);
    FileStore::removeFolders(created);
    for (const QString &f : created)
        require(!QFileInfo::exists(f), "the folders made for a file go again", where + u'\n' + f);
}

// The rows a client sends in P_DATA, from the JSON the input is taken as:
// a table read is within the limits, one value a column in every row, and no
// column name twice in any case.
void fuzzTableData(std::string_view json)
{
    const QString text = QString::fromLatin1(QByteArray(json.data(), qsizetype(json.size())).toBase64());
    const QString where = QStringLiteral("data '") + QString::fromUtf8(json.data(), qsizetype(std::min<std::size_t>(json.size(), 500))) + u'\'';
    for (const qsizetype maxRows : {DataParam::defaultMaxRows, qsizetype(2)}) {
        Table table;
        try {
            table = DataParam::decode(text, maxRows);
        } catch (const vrn::Exception &) {
            continue;
        }
        require(table.columns().size() <= DataParam::maxColumns, "a table read has no more columns than the limit", where);
        require(table.rowCount() <= maxRows, "a table read has no more rows than the limit", where);
        QSet<QString> names;
        for (const Table::Column &c : table.columns()) {
            require(!c.name.isEmpty(), "a column read has a name", where);
            names.insert(c.name.toCaseFolded());
        }
        require(names.size() == table.columns().size(), "no column name is read twice", where);
        for (int r = 0; r < table.rowCount(); ++r) {
            for (const Table::Column &c : table.columns())
                table.value(r, c.name);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Qt SQL loads its drivers as plug-ins, which needs an application.
    static int argc = 1;
    static char name[] = "fuzz_requestpath";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch ((data[0] & 7) % 6) {
    case 0:
        fuzzReaderSplits(rest);
        break;
    case 1:
        server().serve(rest);
        break;
    case 2:
        fuzzParameterString(QString::fromUtf8(rest.data(), qsizetype(rest.size())));
        break;
    case 3: {
        // Copied out: the input's bytes need not be aligned for UTF-16.
        QString text(qsizetype(rest.size() / 2), Qt::Uninitialized);
        std::memcpy(text.data(), rest.data(), std::size_t(text.size()) * sizeof(QChar));
        fuzzParameterString(text);
        break;
    }
    case 4:
        fuzzFileName(QString::fromUtf8(rest.data(), qsizetype(rest.size())));
        break;
    case 5:
        fuzzTableData(rest);
        break;
    }
    return 0;
}

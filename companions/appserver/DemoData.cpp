#include "DemoData.h"

#include "BookmarkProcedures.h"
#include "Database.h"
#include "DemoMenus.h"
#include "DemoShopData.h"
#include "FileStore.h"
#include "PasswordHash.h"

#include <Exception.h>

#include <QFile>
#include <QList>
#include <QStringList>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <optional>

namespace vrn::appserver {

namespace {

// Portable SQL: the same statements run on SQLite and PostgreSQL.
const char *const schema[] = {
    "CREATE TABLE IF NOT EXISTS VRN_COMPANY ("
    " COMPCD VARCHAR(10) NOT NULL PRIMARY KEY,"
    " COMPNM VARCHAR(100) NOT NULL,"
    " USEYN VARCHAR(1) NOT NULL DEFAULT 'Y')",
    "CREATE TABLE IF NOT EXISTS VRN_USER ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " USERID VARCHAR(16) NOT NULL,"
    " USERNM VARCHAR(100) NOT NULL,"
    " USERGB VARCHAR(1) NOT NULL,"
    " SHOPCD VARCHAR(10) NOT NULL DEFAULT '',"
    " ORGANNM VARCHAR(100) NOT NULL DEFAULT '',"
    " RFIDYN VARCHAR(1) NOT NULL DEFAULT 'N',"
    " CHGPASSYN VARCHAR(1) NOT NULL DEFAULT 'N',"
    " USEYN VARCHAR(1) NOT NULL DEFAULT 'Y',"
    " PWHASH VARCHAR(200) NOT NULL,"
    " UPDATEID VARCHAR(16) NOT NULL DEFAULT '',"
    " UPDATEIP VARCHAR(64) NOT NULL DEFAULT '',"
    " UPDATEDT VARCHAR(19) NOT NULL DEFAULT '',"
    " PRIMARY KEY (COMPCD, USERID))",
    "CREATE TABLE IF NOT EXISTS VRN_COMPENV ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " CODENM VARCHAR(50) NOT NULL,"
    " CONTENTS VARCHAR(1000) NOT NULL DEFAULT '',"
    " SORTNO INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (COMPCD, CODENM))",
    "CREATE TABLE IF NOT EXISTS VRN_COMMINFO ("
    " CODEGB VARCHAR(10) NOT NULL,"
    " CODE VARCHAR(20) NOT NULL,"
    " LANGCD VARCHAR(2) NOT NULL,"
    " CODENM VARCHAR(100) NOT NULL,"
    " SORTNO INTEGER NOT NULL DEFAULT 0,"
    " USEYN VARCHAR(1) NOT NULL DEFAULT 'Y',"
    " PRIMARY KEY (CODEGB, CODE, LANGCD))",
    "CREATE TABLE IF NOT EXISTS VRN_DOWNLOAD ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " PGMGB VARCHAR(1) NOT NULL,"
    " PGMID VARCHAR(100) NOT NULL,"
    " VERSION VARCHAR(50) NOT NULL,"
    " PGMPATH VARCHAR(200) NOT NULL DEFAULT '',"
    " SORTNO INTEGER NOT NULL DEFAULT 0,"
    " USEYN VARCHAR(1) NOT NULL DEFAULT 'Y',"
    " PRIMARY KEY (COMPCD, PGMGB, PGMID))",
    "CREATE TABLE IF NOT EXISTS VRN_CONLOG ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " PGMGB VARCHAR(1) NOT NULL DEFAULT '',"
    " USERID VARCHAR(16) NOT NULL,"
    " USERIP VARCHAR(64) NOT NULL DEFAULT '',"
    " CONNDT VARCHAR(19) NOT NULL)",
    // A pending task (ENDYN "N") of a shop allows only its programs and
    // those of VRN_TASKEXPGM.
    "CREATE TABLE IF NOT EXISTS VRN_TASK ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " SHOPCD VARCHAR(10) NOT NULL,"
    " TASKCD VARCHAR(20) NOT NULL,"
    " TASKNM VARCHAR(100) NOT NULL,"
    " ENDYN VARCHAR(1) NOT NULL DEFAULT 'N',"
    " PRIMARY KEY (COMPCD, SHOPCD, TASKCD))",
    "CREATE TABLE IF NOT EXISTS VRN_TASKPGM ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " SHOPCD VARCHAR(10) NOT NULL,"
    " TASKCD VARCHAR(20) NOT NULL,"
    " PGMID VARCHAR(20) NOT NULL,"
    " SORTNO INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (COMPCD, SHOPCD, TASKCD, PGMID))",
    "CREATE TABLE IF NOT EXISTS VRN_TASKEXPGM ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " PGMID VARCHAR(20) NOT NULL,"
    " SORTNO INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (COMPCD, PGMID))",
    // A shop without a row may sell all day; CLOSETM is "HH:mm" of the sale date.
    "CREATE TABLE IF NOT EXISTS VRN_SALETIME ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " SHOPCD VARCHAR(10) NOT NULL,"
    " CLOSETM VARCHAR(5) NOT NULL,"
    " PRIMARY KEY (COMPCD, SHOPCD))",
    "CREATE TABLE IF NOT EXISTS VRN_SHOP ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " SHOPCD VARCHAR(10) NOT NULL,"
    " ORGANNM VARCHAR(100) NOT NULL,"
    " USEYN VARCHAR(1) NOT NULL DEFAULT 'Y',"
    " PRIMARY KEY (COMPCD, SHOPCD))",
    // The program catalogue; a program's enabled command buttons are its
    // rows of VRN_PGMBTN (an empty CAPTION: the button's own caption key).
    "CREATE TABLE IF NOT EXISTS VRN_PROGRAM ("
    " PGMID VARCHAR(20) NOT NULL PRIMARY KEY,"
    " PGMNM VARCHAR(100) NOT NULL,"
    " PGMTYPE VARCHAR(10) NOT NULL DEFAULT '',"
    " PGMKIND VARCHAR(10) NOT NULL DEFAULT '',"
    " AUTOOPENYN VARCHAR(1) NOT NULL DEFAULT 'N',"
    " REMARK VARCHAR(200) NOT NULL DEFAULT '',"
    " USEYN VARCHAR(1) NOT NULL DEFAULT 'Y')",
    "CREATE TABLE IF NOT EXISTS VRN_PGMBTN ("
    " PGMID VARCHAR(20) NOT NULL,"
    " BTNKEY VARCHAR(10) NOT NULL,"
    " CAPTION VARCHAR(50) NOT NULL DEFAULT '',"
    " PRIMARY KEY (PGMID, BTNKEY))",
    // A menu tree per company and menu kind: a row with PGMID is a program
    // (MENUNM, when set, renames it), one without a folder ("-" a separator).
    "CREATE TABLE IF NOT EXISTS VRN_MENU ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " MENUGB VARCHAR(1) NOT NULL,"
    " MENUID VARCHAR(20) NOT NULL,"
    " PARENTID VARCHAR(20) NOT NULL DEFAULT '',"
    " SORTNO INTEGER NOT NULL DEFAULT 0,"
    " PGMID VARCHAR(20) NOT NULL DEFAULT '',"
    " MENUNM VARCHAR(100) NOT NULL DEFAULT '',"
    " USEYN VARCHAR(1) NOT NULL DEFAULT 'Y',"
    " PRIMARY KEY (COMPCD, MENUGB, MENUID))",
    // A grant covers the entry's subtree, for a user kind (AUTHGB "G",
    // AUTHID the USERGB) or a user (AUTHGB "U", AUTHID the USERID).
    "CREATE TABLE IF NOT EXISTS VRN_MENUAUTH ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " MENUGB VARCHAR(1) NOT NULL,"
    " MENUID VARCHAR(20) NOT NULL,"
    " AUTHGB VARCHAR(1) NOT NULL,"
    " AUTHID VARCHAR(16) NOT NULL,"
    " PRIMARY KEY (COMPCD, MENUGB, MENUID, AUTHGB, AUTHID))",
    "CREATE TABLE IF NOT EXISTS VRN_RECENTPGM ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " USERID VARCHAR(16) NOT NULL,"
    " PGMGB VARCHAR(1) NOT NULL DEFAULT '',"
    " PGMID VARCHAR(20) NOT NULL,"
    " SEQNO INTEGER NOT NULL,"
    " USEDT VARCHAR(19) NOT NULL,"
    " UPDATEID VARCHAR(16) NOT NULL DEFAULT '',"
    " UPDATEIP VARCHAR(64) NOT NULL DEFAULT '',"
    " PRIMARY KEY (COMPCD, USERID, PGMGB, PGMID))",
    // A user's bookmarks in the order of SEQNO: folders (MENUYN "Y", PGMNM
    // their name) at level 1, programs at level 1 or 2 inside the folder
    // UPPGMID names.
    "CREATE TABLE IF NOT EXISTS VRN_BOOKMARK ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " USERID VARCHAR(16) NOT NULL,"
    " SEQNO INTEGER NOT NULL,"
    " PGMID VARCHAR(20) NOT NULL,"
    " PGMNM VARCHAR(100) NOT NULL DEFAULT '',"
    " MENUYN VARCHAR(1) NOT NULL DEFAULT 'N',"
    " MENULEVEL INTEGER NOT NULL DEFAULT 1,"
    " UPPGMID VARCHAR(20) NOT NULL DEFAULT 'ROOT',"
    " UPDATEID VARCHAR(16) NOT NULL DEFAULT '',"
    " UPDATEIP VARCHAR(64) NOT NULL DEFAULT '',"
    " UPDATEDT VARCHAR(19) NOT NULL DEFAULT '',"
    " PRIMARY KEY (COMPCD, USERID, SEQNO))",
    // A user's saved layouts of one grid of a module form; GRIDCONTENT is the
    // client's layout text.
    "CREATE TABLE IF NOT EXISTS VRN_GRIDINFO ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " USERID VARCHAR(16) NOT NULL,"
    " PGMID VARCHAR(100) NOT NULL,"
    " GRIDNM VARCHAR(100) NOT NULL,"
    " SEQNO INTEGER NOT NULL,"
    " GRIDALIAS VARCHAR(100) NOT NULL,"
    " DEFAULTYN VARCHAR(1) NOT NULL DEFAULT 'N',"
    " GRIDCONTENT TEXT NOT NULL DEFAULT '',"
    " UPDATEID VARCHAR(16) NOT NULL DEFAULT '',"
    " UPDATEIP VARCHAR(64) NOT NULL DEFAULT '',"
    " UPDATEDT VARCHAR(19) NOT NULL DEFAULT '',"
    " PRIMARY KEY (COMPCD, USERID, PGMID, GRIDNM, SEQNO))",
    // The last layout number given for each grid: a number is never given
    // twice, also once its layout is deleted. Added beside an existing
    // database's tables; a grid's counter starts from its highest layout.
    "CREATE TABLE IF NOT EXISTS VRN_GRIDSEQ ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " USERID VARCHAR(16) NOT NULL,"
    " PGMID VARCHAR(100) NOT NULL,"
    " GRIDNM VARCHAR(100) NOT NULL,"
    " LASTSEQNO INTEGER NOT NULL,"
    " PRIMARY KEY (COMPCD, USERID, PGMID, GRIDNM))",
    // An uploaded file of the store (upload/<COMPCD>/<FILENAME>): who put it
    // there last and its size, what the upload quotas count.
    "CREATE TABLE IF NOT EXISTS VRN_UPLOAD ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " FILENAME VARCHAR(1024) NOT NULL,"
    " USERID VARCHAR(16) NOT NULL,"
    " BYTES BIGINT NOT NULL,"
    " UPDATEDT VARCHAR(19) NOT NULL,"
    " PRIMARY KEY (COMPCD, FILENAME))",
    // NOTICEGB: M message and A alarm to RECVID, B announcement to SHOPCD
    // (empty: every shop). A user's read marks are rows of VRN_NOTICEREAD.
    "CREATE TABLE IF NOT EXISTS VRN_NOTICE ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " NOTICENO INTEGER NOT NULL,"
    " NOTICEGB VARCHAR(1) NOT NULL,"
    " RECVID VARCHAR(16) NOT NULL DEFAULT '',"
    " SHOPCD VARCHAR(10) NOT NULL DEFAULT '',"
    " TITLE VARCHAR(200) NOT NULL,"
    " SENDNM VARCHAR(100) NOT NULL DEFAULT '',"
    " SENDDT VARCHAR(19) NOT NULL,"
    " UPDATEDT VARCHAR(19) NOT NULL,"
    " PRIMARY KEY (COMPCD, NOTICENO))",
    "CREATE TABLE IF NOT EXISTS VRN_NOTICEREAD ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " NOTICENO INTEGER NOT NULL,"
    " USERID VARCHAR(16) NOT NULL,"
    " READDT VARCHAR(19) NOT NULL,"
    " PRIMARY KEY (COMPCD, NOTICENO, USERID))",
    "CREATE TABLE IF NOT EXISTS VRN_STOCK ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " SHOPCD VARCHAR(10) NOT NULL,"
    " GOODSCD VARCHAR(20) NOT NULL,"
    " GOODSNM VARCHAR(100) NOT NULL,"
    " STOCKQTY BIGINT NOT NULL DEFAULT 0,"
    " SAFEQTY BIGINT NOT NULL DEFAULT 0,"
    " PRICE BIGINT NOT NULL DEFAULT 0,"
    " UPDATEID VARCHAR(16) NOT NULL DEFAULT '',"
    " UPDATEIP VARCHAR(64) NOT NULL DEFAULT '',"
    " UPDATEDT VARCHAR(19) NOT NULL DEFAULT '',"
    " PRIMARY KEY (COMPCD, SHOPCD, GOODSCD))",
    // One line a receipt; GOODSNM is the name the goods had when sold.
    "CREATE TABLE IF NOT EXISTS VRN_SALE ("
    " COMPCD VARCHAR(10) NOT NULL,"
    " SHOPCD VARCHAR(10) NOT NULL,"
    " RECEIPTNO VARCHAR(20) NOT NULL,"
    " SALEDT VARCHAR(10) NOT NULL,"
    " GOODSCD VARCHAR(20) NOT NULL,"
    " GOODSNM VARCHAR(100) NOT NULL DEFAULT '',"
    " QTY BIGINT NOT NULL,"
    " AMOUNT BIGINT NOT NULL,"
    " UPDATEID VARCHAR(16) NOT NULL DEFAULT '',"
    " UPDATEIP VARCHAR(64) NOT NULL DEFAULT '',"
    " UPDATEDT VARCHAR(19) NOT NULL DEFAULT '',"
    " PRIMARY KEY (COMPCD, SHOPCD, RECEIPTNO))",
    // A signed-in session under the SHA-256 (hex) of its token, never the
    // token itself; times in milliseconds since 1970 (UTC).
    "CREATE TABLE IF NOT EXISTS VRN_SESSION ("
    " TOKENHASH VARCHAR(64) NOT NULL PRIMARY KEY,"
    " COMPCD VARCHAR(10) NOT NULL,"
    " USERID VARCHAR(16) NOT NULL,"
    " CREATEDAT BIGINT NOT NULL,"
    " LASTUSE BIGINT NOT NULL)",
    // Sessions ended other than by expiry (sign-out, the limit per user),
    // kept for a while so that every process forgets them.
    "CREATE TABLE IF NOT EXISTS VRN_SESSIONEND ("
    " TOKENHASH VARCHAR(64) NOT NULL,"
    " ENDEDAT BIGINT NOT NULL)",
    // Attempts at a password per user or client address (FAILKEY, a SHA-256
    // hex of either) in the window that FIRSTFAIL starts.
    "CREATE TABLE IF NOT EXISTS VRN_SIGNINFAIL ("
    " FAILKEY VARCHAR(64) NOT NULL PRIMARY KEY,"
    " FAILCNT INTEGER NOT NULL,"
    " FIRSTFAIL BIGINT NOT NULL)",
    // When a user's password may next be checked from an address that is
    // not the user's own (USERKEY, the user's FAILKEY).
    "CREATE TABLE IF NOT EXISTS VRN_SIGNINTURN ("
    " USERKEY VARCHAR(64) NOT NULL PRIMARY KEY,"
    " NEXTTURN BIGINT NOT NULL)",
    // The last sign-in of a user from an address (KNOWNKEY, a SHA-256 hex of
    // both).
    "CREATE TABLE IF NOT EXISTS VRN_SIGNINKNOWN ("
    " KNOWNKEY VARCHAR(64) NOT NULL PRIMARY KEY,"
    " LASTOK BIGINT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS VRN_STOCK_NAME ON VRN_STOCK (COMPCD, SHOPCD, GOODSNM)",
    // In the order the procedures read them, so that no call sorts.
    "CREATE INDEX IF NOT EXISTS VRN_COMPENV_SORT ON VRN_COMPENV (COMPCD, SORTNO, CODENM, CONTENTS)",
    "CREATE INDEX IF NOT EXISTS VRN_COMMINFO_SORT ON VRN_COMMINFO (CODEGB, LANGCD, SORTNO, CODE)",
    "CREATE INDEX IF NOT EXISTS VRN_DOWNLOAD_SORT ON VRN_DOWNLOAD (COMPCD, SORTNO, PGMID)",
    "CREATE INDEX IF NOT EXISTS VRN_CONLOG_USER ON VRN_CONLOG (COMPCD, USERID, CONNDT)",
    "CREATE INDEX IF NOT EXISTS VRN_SALE_DATE ON VRN_SALE (COMPCD, SHOPCD, SALEDT, RECEIPTNO)",
    "CREATE INDEX IF NOT EXISTS VRN_NOTICE_RECV ON VRN_NOTICE (COMPCD, NOTICEGB, RECVID, SENDDT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS VRN_BOOKMARK_PGM ON VRN_BOOKMARK (COMPCD, USERID, PGMID)",
    "CREATE INDEX IF NOT EXISTS VRN_SESSION_USER ON VRN_SESSION (COMPCD, USERID, CREATEDAT)",
    "CREATE INDEX IF NOT EXISTS VRN_SESSION_LASTUSE ON VRN_SESSION (LASTUSE)",
    "CREATE INDEX IF NOT EXISTS VRN_SESSIONEND_AT ON VRN_SESSIONEND (ENDEDAT, TOKENHASH)",
};

struct DemoUser
{
    const char *compCd;
    const char *userId;
    const char *userNm;
    const char *userGb;
    const char *shopCd;
    const char *organNm;
    const char *chgPassYn;
    const char *password;
};

const DemoUser demoUsers[] = {
    {"10", "CASHIER1", "김민수", "P", "S001", "강남점", "N", "1234"},
    {"10", "ADMIN", "관리자", "E", "", "본사 전산팀", "N", "admin"},
    {"10", "OLDPASS", "이영희", "P", "S001", "강남점", "Y", "1234"},
    {"10", "CASHIER2", "정수진", "P", "S002", "역삼점", "N", "1234"},
    {"10", "CASHIER3", "최현우", "P", "S003", "선릉점", "N", "1234"},
    {"11", "CASHIER1", "박지훈", "P", "S101", "해운대점", "N", "1234"},
    {"11", "ADMIN", "관리자", "E", "", "물류 본부", "N", "admin"},
    {"10", "TESTER", "테스터", "P", "S001", "테스트점", "N", "1234"},
    {"11", "CASHIER2", "윤서연", "P", "S102", "광안리점", "N", "1234"},
};

struct Language
{
    const char *code;
    const char *names[4];
};

const Language languages[] = {
    {"1", {"한국어", "Korean", "韩语", "韓国語"}},
    {"2", {"영어", "English", "英语", "英語"}},
    {"3", {"중국어", "Chinese", "中文", "中国語"}},
    {"4", {"일본어", "Japanese", "日语", "日本語"}},
};

// The advisory lock of preparing the database: a number of the server's own.
constexpr qint64 preparingLockKey = 0x56524e0001;

const char *const readmeText =
    "VRN_POS 데모 서버의 파일 저장소입니다.\n"
    "This file comes from the file store of the VRN_POS demo server.\n";

bool isEmpty(QSqlDatabase &db, const char *table)
{
    QSqlQuery q = Database::exec(db, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    return q.next() && q.value(0).toLongLong() == 0;
}

void insertUser(QSqlDatabase &db, const DemoUser &u)
{
    Database::exec(db, QStringLiteral(
        "INSERT INTO VRN_USER (COMPCD, USERID, USERNM, USERGB, SHOPCD, ORGANNM, RFIDYN, CHGPASSYN, PWHASH)"
        " VALUES (?, ?, ?, ?, ?, ?, 'N', ?, ?)"),
        {QString::fromUtf8(u.compCd), QString::fromUtf8(u.userId), QString::fromUtf8(u.userNm),
         QString::fromUtf8(u.userGb), QString::fromUtf8(u.shopCd), QString::fromUtf8(u.organNm),
         QString::fromUtf8(u.chgPassYn), PasswordHash::create(QString::fromUtf8(u.password))});
}

void seed(QSqlDatabase &db)
{
    const QString insertCompany = QStringLiteral("INSERT INTO VRN_COMPANY (COMPCD, COMPNM) VALUES (?, ?)");
    Database::exec(db, insertCompany, {QStringLiteral("10"), QStringLiteral("(주)V&R")});
    Database::exec(db, insertCompany, {QStringLiteral("11"), QStringLiteral("(주)한빛유통")});

    for (const DemoUser &u : demoUsers)
        insertUser(db, u);

    for (const char *compCd : {"10", "11"}) {
        int sortNo = 0;
        const std::pair<const char *, const char *> env[] = {
            {"DOWNURL", "pos/"},
            {"REMOTEURL", "https://remote.example.com/"},
            {"RFIDYN", "N"},
        };
        for (const auto &[name, contents] : env) {
            Database::exec(db, QStringLiteral(
                "INSERT INTO VRN_COMPENV (COMPCD, CODENM, CONTENTS, SORTNO) VALUES (?, ?, ?, ?)"),
                {QString::fromUtf8(compCd), QString::fromUtf8(name), QString::fromUtf8(contents), ++sortNo});
        }
    }

    Database::exec(db, QStringLiteral(
        "INSERT INTO VRN_TASK (COMPCD, SHOPCD, TASKCD, TASKNM) VALUES ('10', 'S002', 'INV01', ?)"),
        {QStringLiteral("재고 실사")});
    int sortNo = 0;
    for (const char *pgmId : {"PS05190", "SY03030"}) {
        Database::exec(db, QStringLiteral(
            "INSERT INTO VRN_TASKPGM (COMPCD, SHOPCD, TASKCD, PGMID, SORTNO) VALUES ('10', 'S002', 'INV01', ?, ?)"),
            {QString::fromUtf8(pgmId), ++sortNo});
    }
    for (const char *compCd : {"10", "11"}) {
        sortNo = 0;
        for (const char *pgmId : {"SY01010", "SY03030"}) {
            Database::exec(db, QStringLiteral("INSERT INTO VRN_TASKEXPGM (COMPCD, PGMID, SORTNO) VALUES (?, ?, ?)"),
                           {QString::fromUtf8(compCd), QString::fromUtf8(pgmId), ++sortNo});
        }
    }
    Database::exec(db, QStringLiteral("INSERT INTO VRN_SALETIME (COMPCD, SHOPCD, CLOSETM) VALUES ('10', 'S003', ?)"),
                   {QStringLiteral("22:00")});
    // Six minutes from each sign-in: the shell warns after one minute and
    // ends at its first check after the six, ten minutes after the sign-in.
    Database::exec(db, QStringLiteral("INSERT INTO VRN_SALETIME (COMPCD, SHOPCD, CLOSETM) VALUES ('11', 'S102', ?)"),
                   {QStringLiteral("+6")});

    for (const Language &l : languages) {
        for (int lang = 0; lang < 4; ++lang) {
            Database::exec(db, QStringLiteral(
                "INSERT INTO VRN_COMMINFO (CODEGB, CODE, LANGCD, CODENM, SORTNO) VALUES ('SY0060', ?, ?, ?, ?)"),
                {QString::fromUtf8(l.code), QString::number(lang + 1), QString::fromUtf8(l.names[lang]),
                 QString::fromUtf8(l.code).toInt()});
        }
    }
}

// The demo of the programs and shops, also for a database of an older server
// that has the users but no programs: it gets the demo users it lacks.
void seedPrograms(QSqlDatabase &db)
{
    for (const DemoUser &u : demoUsers) {
        QSqlQuery q = Database::exec(db, QStringLiteral("SELECT 1 FROM VRN_USER WHERE COMPCD = ? AND USERID = ?"),
                                     {QString::fromUtf8(u.compCd), QString::fromUtf8(u.userId)});
        if (!q.next())
            insertUser(db, u);
    }
    DemoMenus::seed(db);
    DemoShopData::seed(db);
    BookmarkProcedures::seedDemo(db);
}

struct DownloadRow
{
    QString pgmId;
    QString version;
    QString pgmPath;
    QString pgmGb;
};

// The store's download-list.tsv: PGMID, VERSION, PGMPATH and optionally the
// program kind (PGMGB, "*" or empty for every kind) separated by tabs, one
// file a line; blank lines and "#" comments are skipped. Nothing when the
// store has no list.
std::optional<QList<DownloadRow>> readDownloadList(const FileStore &store)
{
    const QString path = store.root() + QStringLiteral("/download-list.tsv");
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QList<DownloadRow> rows;
    int lineNo = 0;
    while (!file.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(file.readLine()).remove(u'\r').remove(u'\n');
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        // A shell's executable is listed once for each kind, under the name
        // that the program of that kind runs as.
        const QString pgmGb = fields.size() == 4 && !fields.at(3).isEmpty() ? fields.at(3) : QStringLiteral("*");
        if (fields.size() < 3 || fields.size() > 4 || fields.at(0).isEmpty() || fields.at(1).isEmpty()
            || pgmGb.size() != 1)
            throw Exception(QStringLiteral("%1 line %2: PGMID, VERSION, PGMPATH and an optional program kind of "
                                           "one character separated by tabs expected")
                                .arg(path).arg(lineNo));
        rows.append({fields.at(0), fields.at(1), fields.at(2), pgmGb});
    }
    return rows;
}

// The download list of every company and program kind becomes the store's
// list, so that a publisher changes what shops fetch by changing one file.
void replaceDownloadList(QSqlDatabase &db, const QList<DownloadRow> &rows)
{
    Database::exec(db, QStringLiteral("DELETE FROM VRN_DOWNLOAD"));
    QSqlQuery companies = Database::exec(db, QStringLiteral("SELECT COMPCD FROM VRN_COMPANY ORDER BY COMPCD"));
    QStringList compCds;
    while (companies.next())
        compCds << companies.value(0).toString();
    for (const QString &compCd : compCds) {
        int sortNo = 0;
        for (const DownloadRow &row : rows) {
            Database::exec(db, QStringLiteral(
                "INSERT INTO VRN_DOWNLOAD (COMPCD, PGMGB, PGMID, VERSION, PGMPATH, SORTNO) VALUES (?, ?, ?, ?, ?, ?)"),
                {compCd, row.pgmGb, row.pgmId, row.version, row.pgmPath, ++sortNo});
        }
    }
}

void writeDemoFile(const FileStore &store, const QString &name, const QByteArray &bytes)
{
    if (!store.existingFile(name).isEmpty())
        return;
    const QString path = store.fileForWrite(name);
    if (path.isEmpty())
        throw Exception(QStringLiteral("Cannot place the demo file %1 in the file store").arg(name));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write the demo file %1: %2").arg(name, file.errorString()));
}

// Servers that start at once on one PostgreSQL database prepare it one after
// the other: two sessions creating the same table at once can fail, and both
// would find the tables empty and seed them. The lock goes with the session
// should the server end while it holds it.
auto lockForPreparing(Database &database)
{
    const bool postgres = !database.isSqlite();
    QSqlDatabase db = database.connection();
    if (postgres) {
        // CREATE ... IF NOT EXISTS of an existing table is no news for the log.
        Database::exec(db, QStringLiteral("SET client_min_messages = warning"));
        Database::exec(db, QStringLiteral("SELECT pg_advisory_lock(%1)").arg(preparingLockKey));
    }
    return qScopeGuard([postgres, db]() mutable {
        if (!postgres)
            return;
        try {
            Database::exec(db, QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(preparingLockKey));
        } catch (const Exception &e) {
            qWarning("vrn-appserver: %s", qPrintable(e.message()));
        }
    });
}

} // namespace

void DemoData::createSchema(Database &database)
{
    QSqlDatabase db = database.connection();
    for (const char *statement : schema)
        Database::exec(db, QString::fromUtf8(statement));
}

void DemoData::prepare(Database &database, const FileStore &store)
{
    const auto unlock = lockForPreparing(database);
    createSchema(database);
    QSqlDatabase db = database.connection();
    if (isEmpty(db, "VRN_COMPANY"))
        Database::inTransaction(db, [&db] { seed(db); });
    if (isEmpty(db, "VRN_PROGRAM"))
        Database::inTransaction(db, [&db] { seedPrograms(db); });
    if (const auto rows = readDownloadList(store))
        Database::inTransaction(db, [&db, &rows] { replaceDownloadList(db, *rows); });
    writeDemoFile(store, QStringLiteral("pos/readme.txt"), QByteArray(readmeText));
}

} // namespace vrn::appserver

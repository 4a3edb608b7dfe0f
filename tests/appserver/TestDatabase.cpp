/*
 * Gives each test a database of its own: a PostgreSQL one when the environment names a server,
 * otherwise a SQLite file in a temporary folder. A copy takes the source as the template of CREATE
 * DATABASE on PostgreSQL and copies its file on SQLite. The demo copies follow that same path from
 * one shared template. PostgreSQL databases are created and dropped through a short connection to
 * the server address, so the variable must still be set when an object is destroyed.
 */
#include "TestDatabase.h"

#include "Database.h"
#include "DemoData.h"
#include "FileStore.h"

#include <Exception.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QtGlobal>

using namespace vrn::appserver;

namespace {

// Database names are made here and never come from outside, so they can be
// put into the statements that take no bound values.
QString uniqueName()
{
    // The process id separates test programs running side by side, the random number the databases
    // within one. It is padded to 16 hex digits, so every name is a plain lower-case identifier
    // that needs no quotes.
    return QStringLiteral("vrn_test_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

void onServer(const QString &sql)
{
    Database admin(DatabaseSettings::fromText(TestDatabase::serverAddress()));
    QSqlDatabase db = admin.connection();
    Database::exec(db, sql);
}

// The demo database is made once per test program and copied for each
// test: its password hashes take most of a second to compute. It goes with
// the application object, while Qt SQL is still there.
const TestDatabase &demoTemplate()
{
    static QTemporaryDir files;
    static TestDatabase *const database = [] {
        auto made = std::make_unique<TestDatabase>();
        {
            // The block ends this Database before the template is handed out, because copyOf needs
            // a source without open connections.
            Database demo(made->settings());
            DemoData::prepare(demo, FileStore(files.filePath(QStringLiteral("files"))));
        }
        qAddPostRoutine([] { delete database; });
        return made.release();
    }();
    return *database;
}

} // namespace

QString TestDatabase::serverAddress()
{
    return qEnvironmentVariable("VRN_TEST_DATABASE");
}

TestDatabase::TestDatabase()
    : TestDatabase(QString())
{
}

std::unique_ptr<TestDatabase> TestDatabase::copyOf(const TestDatabase &source)
{
    // The constructor taking a template name is private, which make_unique cannot reach.
    if (source.isPostgres())
        return std::unique_ptr<TestDatabase>(new TestDatabase(source.m_settings.databaseName));
    auto copy = std::make_unique<TestDatabase>();
    // QFile::copy does not overwrite. This works because the constructor only chose the path and
    // left the file to be made.
    if (!QFile::copy(source.m_settings.databaseName, copy->m_settings.databaseName))
        throw vrn::Exception(QStringLiteral("Cannot copy the test database"));
    return copy;
}

std::unique_ptr<TestDatabase> TestDatabase::demoCopy()
{
    return copyOf(demoTemplate());
}

TestDatabase::TestDatabase(const QString &templateName)
{
    const QString address = serverAddress();
    if (address.isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            throw vrn::Exception(QStringLiteral("No temporary folder for the test database"));
        m_settings = DatabaseSettings::sqliteFile(m_dir->filePath(QStringLiteral("test.db")));
        return;
    }
    DatabaseSettings settings = DatabaseSettings::fromText(address);
    if (settings.driver != QLatin1String("QPSQL"))
        throw vrn::Exception(QStringLiteral("VRN_TEST_DATABASE names no PostgreSQL server"));
    // Only the name changes; host, user and options stay those of the server address.
    settings.databaseName = uniqueName();
    QString sql = QStringLiteral("CREATE DATABASE ") + settings.databaseName;
    // A small database copies faster as files than block by block through the WAL.
    if (!templateName.isEmpty())
        sql += QStringLiteral(" TEMPLATE ") + templateName + QStringLiteral(" STRATEGY FILE_COPY");
    onServer(sql);
    m_settings = settings;
}

QString TestDatabase::address() const
{
    if (!isPostgres())
        return QStringLiteral("QSQLITE:dbname=") + m_settings.databaseName;
    QUrl url;
    url.setScheme(QStringLiteral("postgres"));
    url.setUserName(m_settings.user);
    url.setHost(m_settings.host);
    url.setPort(m_settings.port);
    url.setPath(u'/' + m_settings.databaseName);
    QUrlQuery options;
    // Turns Qt's option list into a query: a=1;b=2 becomes ?a=1&b=2.
    for (const QString &option : m_settings.connectOptions.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = option.indexOf(u'=');
        options.addQueryItem(option.left(eq), option.mid(eq + 1));
    }
    url.setQuery(options);
    return url.toString();
}

TestDatabase::~TestDatabase()
{
    // The SQLite file goes with m_dir.
    if (!isPostgres())
        return;
    try {
        // FORCE ends connections that are still open, which would otherwise make the drop fail. A
        // failure is only logged, as a destructor must not throw.
        onServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_settings.databaseName));
    } catch (const vrn::Exception &e) {
        qWarning("Cannot drop the test database %s: %s", qPrintable(m_settings.databaseName), qPrintable(e.message()));
    }
}

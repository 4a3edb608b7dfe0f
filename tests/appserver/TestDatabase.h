#pragma once

#include "DatabaseSettings.h"

#include <QString>

#include <memory>

class QTemporaryDir;

// A database of a test's own. When VRN_TEST_DATABASE names a PostgreSQL server
// (postgres://user@host:port/database, its password in PGPASSWORD), a database
// is created on it through that address and dropped with the object; otherwise
// it is a SQLite file in a temporary folder.
class TestDatabase
{
public:
    // An empty database. Throws vrn::Exception when it cannot be made.
    TestDatabase();
    // A copy of source, which must have no open connection. Throws
    // vrn::Exception when it cannot be made.
    static std::unique_ptr<TestDatabase> copyOf(const TestDatabase &source);
    // A copy of the demo database as a first start of the server prepares it.
    static std::unique_ptr<TestDatabase> demoCopy();
    ~TestDatabase();

    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const vrn::appserver::DatabaseSettings &settings() const { return m_settings; }
    bool isPostgres() const { return m_settings.driver == QLatin1String("QPSQL"); }
    // The database as vrn-appserver's --database takes it, without a password.
    QString address() const;
    // The server's address of the tests' own PostgreSQL, empty for SQLite.
    static QString serverAddress();

private:
    // On PostgreSQL a copy of the database templateName when it is not empty.
    explicit TestDatabase(const QString &templateName);

    std::unique_ptr<QTemporaryDir> m_dir;
    vrn::appserver::DatabaseSettings m_settings;
};

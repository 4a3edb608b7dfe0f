#pragma once

#include <QString>

namespace vrn::appserver {

// Which database the server uses and how to reach it.
struct DatabaseSettings
{
    QString driver;        // "QSQLITE" or "QPSQL"
    QString databaseName;  // file path for SQLite, database name otherwise
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString connectOptions;

    // The SQLite file of a data folder.
    static DatabaseSettings sqliteFile(const QString &path);
    // "postgres://user:pass@host:port/db" ("postgresql://" too), or a Qt SQL
    // connection string "QPSQL:host=h;port=5432;dbname=d;user=u;password=p"
    // whose other keys become connect options. Throws vrn::Exception for
    // anything else.
    static DatabaseSettings fromText(const QString &text);
};

} // namespace vrn::appserver

#include "DatabaseSettings.h"

#include <Exception.h>

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace vrn::appserver {

namespace {

DatabaseSettings fromPostgresUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw Exception(QStringLiteral("Not a database address: postgres://user:password@host:port/database"));
    DatabaseSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.host = url.host();
    s.port = url.port(5432);
    s.user = url.userName(QUrl::FullyDecoded);
    s.password = url.password(QUrl::FullyDecoded);
    s.databaseName = url.path(QUrl::FullyDecoded).mid(1);
    if (s.databaseName.isEmpty())
        throw Exception(QStringLiteral("The database address names no database"));
    QStringList options;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        options.append(key + u'=' + value);
    s.connectOptions = options.join(u';');
    return s;
}

DatabaseSettings fromQtConnectionString(const QString &driver, const QString &rest)
{
    DatabaseSettings s;
    s.driver = driver;
    QStringList options;
    for (const QString &item : rest.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq <= 0)
            // The item is not shown: it may be (part of) a password.
            throw Exception(QStringLiteral("An item of the connection string is not key=value"));
        const QString key = item.left(eq).trimmed().toLower();
        const QString value = item.mid(eq + 1).trimmed();
        if (key == QLatin1String("host")) {
            s.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            s.port = value.toInt(&ok);
            if (!ok)
                throw Exception(QStringLiteral("Not a port number in the connection string"));
        } else if (key == QLatin1String("dbname") || key == QLatin1String("database")) {
            s.databaseName = value;
        } else if (key == QLatin1String("user")) {
            s.user = value;
        } else if (key == QLatin1String("password")) {
            s.password = value;
        } else {
            options.append(item.trimmed());
        }
    }
    if (s.databaseName.isEmpty())
        throw Exception(QStringLiteral("The connection string names no database (dbname=...)"));
    s.connectOptions = options.join(u';');
    return s;
}

} // namespace

DatabaseSettings DatabaseSettings::sqliteFile(const QString &path)
{
    DatabaseSettings s;
    s.driver = QStringLiteral("QSQLITE");
    s.databaseName = path;
    // Writers of other threads wait instead of failing at once.
    s.connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000");
    return s;
}

DatabaseSettings DatabaseSettings::fromText(const QString &text)
{
    if (text.startsWith(QLatin1String("postgres://")) || text.startsWith(QLatin1String("postgresql://")))
        return fromPostgresUrl(text);
    const qsizetype colon = text.indexOf(u':');
    if (colon > 0) {
        const QString driver = text.left(colon).toUpper();
        if (driver == QLatin1String("QPSQL") || driver == QLatin1String("QSQLITE")) {
            DatabaseSettings s = fromQtConnectionString(driver, text.mid(colon + 1));
            if (driver == QLatin1String("QSQLITE") && s.connectOptions.isEmpty())
                s.connectOptions = sqliteFile(s.databaseName).connectOptions;
            return s;
        }
    }
    throw Exception(QStringLiteral("Unknown database: use postgres://user:password@host:port/database "
                                   "or QPSQL:host=...;dbname=...;user=...;password=..."));
}

} // namespace vrn::appserver

#pragma once

#include "vrnplatform_export.h"

#include <QString>

namespace vrn {

class SqlConnection;

// The connection through which datasets reach the server class's providers:
// a server class name on a client connection that someone else owns.
class VRNPLATFORM_EXPORT ProviderConnection
{
public:
    explicit ProviderConnection(SqlConnection *sqlConnection = nullptr);

    SqlConnection *sqlConnection() const { return m_sqlConnection; }
    void setSqlConnection(SqlConnection *connection) { m_sqlConnection = connection; }
    const QString &serverClassName() const { return m_serverClassName; }
    void setServerClassName(const QString &name) { m_serverClassName = name; }

private:
    SqlConnection *m_sqlConnection;
    QString m_serverClassName;
};

} // namespace vrn

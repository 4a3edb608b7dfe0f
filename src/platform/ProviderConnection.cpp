/*
 * Keeps the caller's connection pointer and starts with TServerMethods as server class.
 */
#include "ProviderConnection.h"

namespace vrn {

ProviderConnection::ProviderConnection(SqlConnection *sqlConnection)
    : m_sqlConnection(sqlConnection)
    , m_serverClassName(QStringLiteral("TServerMethods"))
{
}

} // namespace vrn

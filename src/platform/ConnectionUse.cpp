/*
 * Notes at construction whether the connection was closed, and opens and closes it only in that
 * case.
 */
#include "ConnectionUse.h"

#include "SqlConnection.h"

namespace vrn {

ConnectionUse::ConnectionUse(SqlConnection *connection)
    : m_connection(connection)
    , m_opened(!connection->connected())
{
    // If open raises an error, the destructor does not run and close is not called.
    if (m_opened)
        m_connection->open();
}

ConnectionUse::~ConnectionUse()
{
    if (m_opened)
        m_connection->close();
}

} // namespace vrn

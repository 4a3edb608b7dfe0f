#pragma once

#include "vrnplatform_export.h"

namespace vrn {

class SqlConnection;

// One use of a connection: opens it when it is closed and closes it again
// at the end of the scope only then, so that a caller that holds it open
// keeps it open.
class VRNPLATFORM_EXPORT ConnectionUse
{
public:
    explicit ConnectionUse(SqlConnection *connection);
    ~ConnectionUse();

    ConnectionUse(const ConnectionUse &) = delete;
    ConnectionUse &operator=(const ConnectionUse &) = delete;

private:
    SqlConnection *m_connection;
    bool m_opened;
};

} // namespace vrn

#pragma once

#include <QString>

#include <functional>

namespace vrn {
class SqlConnection;
}

namespace vrn::common {

// A server call that brings rows, run on a thread of its own while events
// run here, so that the program paints: once the call takes longer than a
// moment, the working window shows the rows received so far and a Cancel
// that cuts the call at once. Without a main window, or off the
// user-interface thread, the call runs here.
class TableTransfer
{
public:
    explicit TableTransfer(vrn::SqlConnection &connection);

    // Raises what the call raised; once the user cancelled, cancelledText.
    // The call must not touch the user interface.
    void run(const std::function<void()> &call, const QString &cancelledText);

private:
    vrn::SqlConnection &m_connection;
};

} // namespace vrn::common

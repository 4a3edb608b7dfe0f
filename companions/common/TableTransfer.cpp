#include "TableTransfer.h"

#include "BesideEvents.h"

#include <UShellMessages.h>

#include <Exception.h>
#include <SqlConnection.h>
#include <WindowMessages.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <exception>

namespace vrn::common {

namespace {

// Between two reports to the working window, in milliseconds: often enough
// to paint the count and to take a Cancel at once.
constexpr int reportInterval = 50;
// A call that ends sooner never shows the working window.
constexpr int showAfter = 200;
// The position that ends the work in the working window.
constexpr int workEnded = 100;

} // namespace

TableTransfer::TableTransfer(SqlConnection &connection)
    : m_connection(connection)
{
}

void TableTransfer::run(const std::function<void()> &call, const QString &cancelledText)
{
    const WindowHandle main = mainWindowHandle();
    const QCoreApplication *application = QCoreApplication::instance();
    if (!main || !application || QThread::currentThread() != application->thread()) {
        call();
        return;
    }
    const qint64 before = m_connection.rowCounter();
    bool shown = false;
    bool cancelled = false;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        if (cancelled || clock.elapsed() < showAfter)
            return;
        shown = true;
        const LParam rows = LParam(m_connection.rowCounter() - before);
        if (sendMessage(main, ShellMessage::Working, WorkingRequest::TransferRows, rows) != 0) {
            cancelled = true;
            m_connection.setCancelled(true);
        }
    });
    tick.start(reportInterval);
    const std::exception_ptr failure = runBesideEvents(call);
    tick.stop();
    m_connection.setCancelled(false);
    if (shown)
        sendMessage(main, ShellMessage::Working, WorkingRequest::WorkProgress, workEnded);
    if (cancelled)
        throw Exception(cancelledText);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vrn::common

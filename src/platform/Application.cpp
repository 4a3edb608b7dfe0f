/*
 * Puts a try block around Qt's event delivery and keeps count of modal windows on the way. notify
 * leads to deliver, by way of the first-paint report while that is switched on; deliver lets
 * trackModal look at the event, hands it to Qt and passes escaped errors to handleException. A
 * modal window enters m_modalWindows when it is shown and leaves through untrackModal when it is
 * hidden or destroyed, and the hooks run where the count leaves or reaches 0.
 */
#include "Application.h"

#include "Exception.h"
#include "MessageBox.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QWidget>
#include <QtDebug>

#include <cstdio>

namespace vrn {

// Any non-empty value of the variable switches the report on, even "0".
Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_reportFirstPaint(!qEnvironmentVariableIsEmpty("VRN_REPORT_FIRST_PAINT"))
{
}

Application::~Application()
{
    // The members are gone by the time the base class is destroyed; a window destroyed from then
    // on must not reach untrackModal.
    for (const QMetaObject::Connection &connection : std::as_const(m_modalWindows))
        disconnect(connection);
}

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    if (m_reportFirstPaint)
        return notifyReportingFirstPaint(receiver, event);
    return deliver(receiver, event);
}

// A window's paint events all arrive inside the one outer event that
// exposes or updates it, so the window is painted when that outer event
// returns.
bool Application::notifyReportingFirstPaint(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::Paint && receiver->isWidgetType())
        m_paintSeen = true;
    // Counts nested deliveries. An expose event runs at depth 1 and the paint inside it at depth
    // 2; the line is written when the count falls from 1 to 0.
    ++m_notifyDepth;
    const bool result = deliver(receiver, event);
    if (--m_notifyDepth == 0 && m_paintSeen) {
        // Switched off only at depth 0, so no outer call is left that still has to count down.
        m_reportFirstPaint = false;
        std::fputs("painted\n", stdout);
        // Output to a pipe is buffered, so without the flush a waiting reader would get the line
        // late.
        std::fflush(stdout);
    }
    return result;
}

bool Application::deliver(QObject *receiver, QEvent *event)
{
    try {
        // Inside the try block, so an error raised by the opening hook is reported too; the event
        // itself is then not delivered.
        trackModal(receiver, event);
        return QApplication::notify(receiver, event);
    } catch (const Abort &) {
    } catch (const std::exception &error) {
        handleException(receiver, error);
    } catch (...) {
        // Wrapped, because the exception handler takes a std::exception.
        handleException(receiver, Exception(QStringLiteral("Unknown error")));
    }
    return false;
}

void Application::setExceptionHandler(ExceptionHandler handler)
{
    m_exceptionHandler = std::move(handler);
}

void Application::setModalHooks(ModalHook modalBegin, ModalHook modalEnd)
{
    m_modalBegin = std::move(modalBegin);
    m_modalEnd = std::move(modalEnd);
}

void Application::handleException(QObject *sender, const std::exception &error)
{
    // deliver has dropped an Abort already; this check serves those who call the method directly.
    if (dynamic_cast<const Abort *>(&error))
        return;
    const auto *own = dynamic_cast<const Exception *>(&error);
    const QString text = own ? own->message() : QString::fromUtf8(error.what());
    // An error raised while the previous one is being shown (a paint of its
    // own message box, say) would otherwise open box after box.
    if (m_handlingException) {
        qWarning().noquote() << "Error while an error is shown:" << text;
        return;
    }
    // Restores the flag on every way out, the early return included.
    QScopedValueRollback guard(m_handlingException, true);

    // A copy, so that a handler which installs another one does not destroy the function it is
    // running in.
    const ExceptionHandler handler = m_exceptionHandler;
    try {
        if (handler) {
            handler(sender, error);
            return;
        }
        QString caption = applicationDisplayName();
        if (caption.isEmpty())
            caption = applicationName();
        showMessageBox(text, caption, MsgIcon::Error, MsgButtons::Ok, activeWindow());
    } catch (const Abort &) {
    } catch (const std::exception &nested) {
        // Logged only: letting the error out of the error display would bring it back here or end
        // the process.
        qWarning().noquote() << "Error in the error display:" << nested.what() << "while showing:"
                             << text;
    } catch (...) {
        qWarning().noquote() << "Unknown error in the error display while showing:" << text;
    }
}

void Application::trackModal(QObject *receiver, QEvent *event)
{
    // Spontaneous show and hide come from the window system (minimize,
    // restore) and do not open or close the window.
    if (event->spontaneous())
        return;
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return;
    if (!receiver->isWidgetType())
        return;
    auto *widget = static_cast<QWidget *>(receiver);
    if (!widget->isWindow())
        return;

    // Modality is not asked here, since it may have changed while the window was shown; the table
    // alone decides whether it was counted.
    if (type == QEvent::Hide) {
        untrackModal(widget);
        return;
    }
    const bool modal =
        widget->windowModality() != Qt::NonModal || widget->testAttribute(Qt::WA_ShowModal);
    // A window that is already listed must not raise the level a second time.
    if (!modal || m_modalWindows.contains(widget))
        return;
    // Covers a window that is destroyed without a hide event. By then only its QObject part is
    // left, so the pointer serves merely as a key.
    m_modalWindows.insert(widget, connect(widget, &QObject::destroyed, this, [this, widget] {
                              untrackModal(widget);
                          }));
    // Only the step from 0 to 1 calls the hook; a second dialog over the first raises the level to
    // 2 in silence.
    if (++m_modalLevel == 1 && m_modalBegin)
        m_modalBegin();
}

void Application::untrackModal(const QObject *window)
{
    const auto it = m_modalWindows.find(window);
    // Hides of windows that were never counted end here.
    if (it == m_modalWindows.end())
        return;
    disconnect(it.value());
    // Taken out before the hook runs, so the hook finds the window already gone from the count.
    m_modalWindows.erase(it);
    if (--m_modalLevel == 0 && m_modalEnd)
        m_modalEnd();
}

} // namespace vrn

#pragma once

#include "vrnplatform_export.h"

#include <QApplication>
#include <QHash>
#include <QMetaObject>

#include <exception>
#include <functional>

namespace vrn {

// The application object of the shell. Every event is delivered through
// notify(), so an error that escapes an event handler (a slot, a paint, a
// key press, inside a modal run too) is caught here and handed to the
// exception handler instead of ending the process. A vrn::Abort is dropped
// silently. It also counts modal windows and tells the modal hooks when the
// first one opens and the last one closes.
class VRNPLATFORM_EXPORT Application : public QApplication
{
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &error)>;
    using ModalHook = std::function<void()>;

    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // The running instance, or nullptr when the application object is a
    // plain QApplication.
    static Application *instance();

    // An empty handler restores the default display: a box captioned with
    // the application title, stop icon, OK; the window stays open.
    void setExceptionHandler(ExceptionHandler handler);
    void setModalHooks(ModalHook modalBegin, ModalHook modalEnd);
    // Number of modal windows shown right now.
    int modalLevel() const { return m_modalLevel; }

    // What notify() does with an escaped error; callers that catch one
    // themselves (for example a loader reporting a module's failure) use it
    // too.
    void handleException(QObject *sender, const std::exception &error);

private:
    bool deliver(QObject *receiver, QEvent *event);
    bool notifyReportingFirstPaint(QObject *receiver, QEvent *event);
    void trackModal(QObject *receiver, QEvent *event);
    void untrackModal(const QObject *window);

    ExceptionHandler m_exceptionHandler;
    ModalHook m_modalBegin;
    ModalHook m_modalEnd;
    int m_modalLevel = 0;
    // The modal windows counted, each with its destroyed connection, so a
    // window is uncounted exactly once however it goes.
    QHash<const QObject *, QMetaObject::Connection> m_modalWindows;
    bool m_handlingException = false;
    // VRN_REPORT_FIRST_PAINT: the start-up benchmark's mark, a line on
    // standard output once the first window has been painted.
    bool m_reportFirstPaint = false;
    bool m_paintSeen = false;
    int m_notifyDepth = 0;
};

} // namespace vrn

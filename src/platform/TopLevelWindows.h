#pragma once

#include "vrnplatform_export.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace vrn {

// The top-level windows of the user's own programs, found by their title.
// A window that wants to be found opens a local channel named from its title
// and the user (TopLevelWindowChannel); only that user can open it, and each
// side refuses a peer of another user.

// The channel's name for a window title of the current user: a socket in a
// folder that only the user can enter (XDG_RUNTIME_DIR, or vrn-<uid> in the
// temporary folder); empty when there is no such folder.
VRNPLATFORM_EXPORT QString windowChannelName(const QString &title);

// The window of the current user with that title: a handle for
// pressChildButton, empty when no such window answers.
VRNPLATFORM_EXPORT QString findTopLevelWindow(const QString &title);

// Presses the window's child button with that caption (mnemonic marks do not
// count), as a click would, and returns once the window has done it. False
// for an empty handle, a window gone, no such button, or no answer in time.
VRNPLATFORM_EXPORT bool pressChildButton(const QString &window, const QString &caption);

// The window side: answers pressChildButton for the buttons of the window,
// under the title the window has when the channel is made.
class VRNPLATFORM_EXPORT TopLevelWindowChannel : public QObject
{
    Q_OBJECT
public:
    explicit TopLevelWindowChannel(QWidget *window);
    ~TopLevelWindowChannel() override;

    // False when another live window of the user holds the title's channel.
    bool isListening() const;

private:
    void acceptConnections();
    void answer(QLocalSocket *socket);

    QWidget *m_window;
    QLocalServer *m_server;
};

} // namespace vrn

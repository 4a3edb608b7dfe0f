#pragma once

class QString;
class QUrl;

// Remote support from the head office: a web page opened in the user's
// browser.

// The address of the text when it is a whole http or https address; anything
// else raises vrn::Exception, so that no other kind of address, a local file
// or a program among them, is ever opened from the server's value.
QUrl RemoteSupportUrl(const QString &RemoteUrl);

// Opens the address in the desktop's browser (QDesktopServices, so a handler
// set for http or https takes it instead). Raises vrn::Exception for an
// address that RemoteSupportUrl refuses or when no browser opens it.
void OpenRemoteSupport(const QString &RemoteUrl);

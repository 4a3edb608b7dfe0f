/*
 * Checks the configured text first and only then hands it to the desktop, so OpenRemoteSupport has
 * no path to openUrl around RemoteSupportUrl.
 */
#include "URemoteSupport.h"

#include "Exception.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

QUrl RemoteSupportUrl(const QString &RemoteUrl)
{
    const QString text = RemoteUrl.trimmed();
    if (text.isEmpty())
        throw vrn::Exception(QStringLiteral("No remote support address (REMOTEURL) is set."));
    // StrictMode rejects malformed text that the tolerant mode would repair; a text without a
    // scheme gives an empty one, which the test below refuses.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        throw vrn::Exception(QStringLiteral("The remote support address is not an http or https address: %1").arg(text));
    return url;
}

void OpenRemoteSupport(const QString &RemoteUrl)
{
    const QUrl url = RemoteSupportUrl(RemoteUrl);
    if (!QDesktopServices::openUrl(url))
        throw vrn::Exception(QStringLiteral("No browser could open the remote support address %1").arg(url.toString()));
}

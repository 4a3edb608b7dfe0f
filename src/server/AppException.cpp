/*
 * Turns an exception into the text the user sees and picks the way to show it. The message is
 * first read out of the exception; without common services it goes straight to a message box. With
 * them, a message holding "ORA-20001" is translated by its bracketed key, while other messages
 * pass through ConnectionErrorText, which may also close the connection. Both paths then lose any
 * "ORA-06512" tail from the shown text but keep it in the detail.
 */
#include "AppException.h"

#include "UICommon.h"

#include <Exception.h>
#include <MessageBox.h>
#include <SqlConnection.h>

namespace {

// Trims every character up to the blank, control characters included.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString messageOf(const std::exception &E)
{
    // The library's own exceptions hand over their QString directly; for the rest what() is
    // decoded as UTF-8.
    if (const auto *e = dynamic_cast<const vrn::Exception *>(&E))
        return e->message();
    return QString::fromUtf8(E.what());
}

} // namespace

QString ConnectionErrorText(const QString &message, vrn::SqlConnection *sqlConn)
{
    QString text;
    if (message.contains(QLatin1String("Connection")) || message.contains(QLatin1String("Socket"))) {
        try {
            if (sqlConn)
                sqlConn->close();
            // Assigned only after close() has returned, so a throwing close leaves text empty. The
            // match above is case-sensitive.
            text = QStringLiteral("서버에 접속할 수 없습니다.\r인터넷 접속상태를 확인해 주십시오.\r\r");
        } catch (...) {
            // A connection that cannot even be closed leaves the message alone.
        }
    }
    return text + message;
}

void AppException(QObject *Sender, const std::exception &E, ICommon *common,
                  vrn::SqlConnection *sqlConn)
{
    const QString message = messageOf(E);
    if (!common) {
        vrn::showMessageBox(ConnectionErrorText(message, sqlConn), QStringLiteral("Application Error"),
                            vrn::MsgIcon::Error);
        return;
    }

    QString text;
    QString detail;
    if (!message.contains(QLatin1String("ORA-20001"))) {
        text = ConnectionErrorText(message, sqlConn);
        detail = message;
    } else {
        const qsizetype open = message.indexOf(u'[');
        const qsizetype close = message.indexOf(u']');
        if (open < 0 || close < 0) {
            text = message;
            detail = message;
        } else {
            // For "ORA-20001: [M01] Row 5" open is 11 and close is 15, so the key is the 3
            // characters "M01" and the rest is "Row 5". A "]" before the "[" gives an empty key.
            const QString key = close > open ? trimBlanks(message.mid(open + 1, close - open - 1)) : QString();
            const QString translation = common->GetText(key);
            const QString rest = trimBlanks(message.mid(close + 1));
            text = translation + u'\r' + rest;
            detail = message;
            // An empty key would be found at position 0 and put the translation in front of the
            // detail, hence the -1.
            const qsizetype at = key.isEmpty() ? -1 : detail.indexOf(key);
            if (at >= 0)
                detail.replace(at, key.size(), translation);
        }
    }

    const qsizetype stack = text.indexOf(QLatin1String("ORA-06512"));
    if (stack >= 0)
        text = trimBlanks(text.left(stack));

    common->ShowMsg(text, 1, detail);
}

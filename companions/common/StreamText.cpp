#include "StreamText.h"

#include <Exception.h>

#include <QByteArray>
#include <QIODevice>

namespace vrn::common {

QString streamToText(QIODevice &stream)
{
    if (!stream.isReadable())
        throw Exception(QStringLiteral("The stream cannot be read"));
    return QString::fromLatin1(stream.readAll().toBase64());
}

void textToStream(const QString &text, QIODevice &stream)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw Exception(QStringLiteral("The text is not a stream's text"));
    if (stream.write(*decoded) != decoded.decoded.size())
        throw Exception(QStringLiteral("The stream did not take the text: %1").arg(stream.errorString()));
}

} // namespace vrn::common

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
    const std::optional<QByteArray> bytes = bytesOfBase64(text.trimmed());
    if (!bytes)
        throw Exception(QStringLiteral("The text is not a stream's text"));
    if (stream.write(*bytes) != bytes->size())
        throw Exception(QStringLiteral("The stream did not take the text: %1").arg(stream.errorString()));
}

std::optional<QByteArray> bytesOfBase64(const QString &text)
{
    // The decoder takes text without its padding too; the padding is what
    // tells a complete text from one cut short at a multiple of three bytes.
    if (text.size() % 4 != 0)
        return std::nullopt;
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

} // namespace vrn::common

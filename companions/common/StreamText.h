#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

namespace vrn::common {

// The bytes from the stream's position to its end as base64 text. Base64
// holds no comma, quote, blank or control character, so the text travels
// unquoted as a value of a parameter string; "=" inside a value is kept.
QString streamToText(QIODevice &stream);

// Writes the bytes of text made by streamToText at the stream's position.
// Raises vrn::Exception for text that is not base64 or a stream that takes
// fewer bytes.
void textToStream(const QString &text, QIODevice &stream);

// The bytes of base64 text in the standard alphabet with its padding; none
// for any other text, a text cut short included.
std::optional<QByteArray> bytesOfBase64(const QString &text);

} // namespace vrn::common

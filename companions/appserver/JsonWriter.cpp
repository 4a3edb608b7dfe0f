/*
 * Turns a sequence of calls into JSON text appended to the caller's byte array. Each value and key
 * first goes through separate(), which decides on a comma from a stack with one flag per open
 * object or array. The text of strings and keys that may need escapes runs through escaped(), and
 * variant() picks one of the typed writers. Nothing checks the nesting, so the caller must pair
 * begin and end calls and follow each key with one value.
 */
#include "JsonWriter.h"

#include <QLocale>
#include <QVariant>

#include <charconv>
#include <cmath>
#include <limits>

namespace vrn::appserver {

JsonWriter::JsonWriter(QByteArray &out)
    : m_out(out)
{
}

// Called once per key or value, before its first byte. A value right after a key takes no comma,
// since key() has already placed the one for the whole member: key a, 1, key b, 2 gives
// {"a":1,"b":2}. At top level the stack is empty and nothing is written.
void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_empty.isEmpty()) {
        if (!m_empty.last())
            m_out += ',';
        m_empty.last() = false;
    }
}

void JsonWriter::beginObject()
{
    // Comes before the push, so that the comma and the flag belong to the enclosing container and
    // not to the new one.
    separate();
    m_out += '{';
    m_empty.append(true);
}

void JsonWriter::endObject()
{
    m_out += '}';
    // Needs a matching beginObject(). The parent's flag was already cleared when this object
    // began, so the next sibling gets its comma.
    m_empty.removeLast();
}

void JsonWriter::beginArray()
{
    separate();
    m_out += '[';
    m_empty.append(true);
}

void JsonWriter::endArray()
{
    m_out += ']';
    m_empty.removeLast();
}

void JsonWriter::key(const char *name)
{
    separate();
    m_out += '"';
    escaped(name, qsizetype(qstrlen(name)));
    m_out += "\":";
    // Set last, because the separate() above would otherwise consume it and the value would get a
    // comma after the colon.
    m_afterKey = true;
}

void JsonWriter::null()
{
    separate();
    m_out += "null";
}

void JsonWriter::boolean(bool value)
{
    separate();
    m_out += value ? "true" : "false";
}

void JsonWriter::integer(qint64 value)
{
    separate();
    // The longest qint64, -9223372036854775808, takes 20 characters. to_chars writes no
    // terminating zero, so the length comes from the returned pointer.
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    m_out.append(digits, end.ptr - digits);
}

void JsonWriter::number(double value)
{
    // Tested before separate(), because null() calls it too and a second call would add a stray
    // comma.
    if (!std::isfinite(value)) {
        null();
        return;
    }
    separate();
    // The shortest digits that read back as the same double, so 0.1 stays 0.1.
    m_out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void JsonWriter::string(QStringView text)
{
    separate();
    // The common case, ASCII that needs no escape, goes in place: one byte
    // a UTF-16 unit.
    const qsizetype n = text.size();
    const qsizetype start = m_out.size();
    // Room for n bytes and both quotes; this holds only while each unit becomes one byte.
    m_out.resize(start + n + 2);
    char *out = m_out.data() + start;
    *out++ = '"';
    const char16_t *in = text.utf16();
    qsizetype plain = 0;
    for (; plain < n; ++plain) {
        const char16_t c = in[plain];
        if (c >= 0x80 || c < 0x20 || c == u'"' || c == u'\\')
            break;
        out[plain] = char(c);
    }
    if (plain == n) {
        out[n] = '"';
        return;
    }
    // Keeps the opening quote and the plain prefix. With a tab as the third character of five,
    // plain is 2 and three bytes stay.
    m_out.truncate(start + 1 + plain);
    const QStringView rest = text.sliced(plain);
    bool ascii = true;
    for (const QChar c : rest) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // Narrowed in chunks on the stack.
        char chunk[256];
        for (qsizetype at = 0; at < rest.size(); at += qsizetype(sizeof chunk)) {
            const qsizetype count = qMin(rest.size() - at, qsizetype(sizeof chunk));
            for (qsizetype i = 0; i < count; ++i)
                chunk[i] = char(rest[at + i].unicode());
            escaped(chunk, count);
        }
    } else {
        // Unpaired surrogates become U+FFFD here.
        const QByteArray utf8 = rest.toUtf8();
        escaped(utf8.constData(), utf8.size());
    }
    m_out += '"';
}

// Copies runs of plain bytes and replaces only quotes, backslashes and control characters. For a"b
// it appends a, then \", then b after the loop. UTF-8 bytes from 0x80 up pass unchanged, which is
// why the char is made unsigned first.
void JsonWriter::escaped(const char *data, qsizetype size)
{
    static const char hex[] = "0123456789abcdef";
    qsizetype plain = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        m_out.append(data + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': m_out += "\\\""; break;
        case '\\': m_out += "\\\\"; break;
        case '\b': m_out += "\\b"; break;
        case '\f': m_out += "\\f"; break;
        case '\n': m_out += "\\n"; break;
        case '\r': m_out += "\\r"; break;
        case '\t': m_out += "\\t"; break;
        default:
            m_out += "\\u00";
            m_out += hex[c >> 4];
            m_out += hex[c & 0xf];
        }
    }
    m_out.append(data + plain, size - plain);
}

void JsonWriter::variant(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        null();
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        boolean(value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        integer(value.toLongLong());
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Values above 9223372036854775807 do not fit integer() and go out as a double, which
        // keeps about 17 significant digits.
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            integer(value.toLongLong());
        else
            number(value.toDouble());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        number(value.toDouble());
        return;
    default:
        string(value.toString());
        return;
    }
}

} // namespace vrn::appserver

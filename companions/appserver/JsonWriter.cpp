#include "JsonWriter.h"

#include <QLocale>
#include <QVariant>

#include <cmath>
#include <limits>

namespace vrn::appserver {

JsonWriter::JsonWriter(QByteArray &out)
    : m_out(out)
{
}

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
    separate();
    m_out += '{';
    m_empty.append(true);
}

void JsonWriter::endObject()
{
    m_out += '}';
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
    m_out += QByteArray::number(value);
}

void JsonWriter::number(double value)
{
    if (!std::isfinite(value)) {
        null();
        return;
    }
    separate();
    m_out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void JsonWriter::string(QStringView text)
{
    separate();
    m_out += '"';
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // The common case needs no conversion: each UTF-16 unit is one
        // byte, narrowed in chunks on the stack.
        char chunk[256];
        for (qsizetype at = 0; at < text.size(); at += qsizetype(sizeof chunk)) {
            const qsizetype n = qMin(text.size() - at, qsizetype(sizeof chunk));
            for (qsizetype i = 0; i < n; ++i)
                chunk[i] = char(text[at + i].unicode());
            escaped(chunk, n);
        }
    } else {
        // Unpaired surrogates become U+FFFD here.
        const QByteArray utf8 = text.toUtf8();
        escaped(utf8.constData(), utf8.size());
    }
    m_out += '"';
}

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

#pragma once

#include <QByteArray>
#include <QStringView>
#include <QVarLengthArray>

class QVariant;

namespace vrn::appserver {

// Writes compact JSON text straight into a byte array, without building a
// document first: the answers of the hot path. Commas between members and
// elements are placed by the writer.
class JsonWriter
{
public:
    explicit JsonWriter(QByteArray &out);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The name of the next member of the open object.
    void key(const char *name);

    void null();
    void boolean(bool value);
    void integer(qint64 value);
    // Non-finite numbers have no JSON form and are written as null.
    void number(double value);
    // UTF-8 with the escapes JSON requires.
    void string(QStringView text);
    // A variant of a procedure's result: null, Boolean, number or text.
    void variant(const QVariant &value);

    // What the array holds now; a writer that sends as it goes empties it
    // between pieces.
    qsizetype size() const { return m_out.size(); }

private:
    void separate();
    void escaped(const char *data, qsizetype size);

    QByteArray &m_out;
    // Per open object or array: whether nothing has been written into it yet.
    QVarLengthArray<bool, 16> m_empty;
    bool m_afterKey = false;
};

} // namespace vrn::appserver

#pragma once

#include "vrnplatform_export.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class QIODevice;

namespace vrn {

class DataSet;

enum class ParamDirection { In, InOut, Out, Result };
enum class ParamKind { Text, Boolean, Variant, Table, Stream };

// One parameter of a server method command, reached by position: inputs are
// set before the execution, outputs read after it.
class VRNPLATFORM_EXPORT CommandParameter
{
public:
    CommandParameter(ParamDirection direction, ParamKind kind);
    ~CommandParameter();

    CommandParameter(CommandParameter &&) noexcept;
    CommandParameter &operator=(CommandParameter &&) noexcept;

    ParamDirection direction() const { return m_direction; }
    ParamKind kind() const { return m_kind; }
    bool isInput() const { return m_direction == ParamDirection::In || m_direction == ParamDirection::InOut; }
    bool isOutput() const { return m_direction != ParamDirection::In; }

    void setText(const QString &text);
    void setBoolean(bool value);
    void setVariant(const QVariant &value);

    QString asText() const;
    bool asBoolean() const;
    // Text, number, Boolean, null, or the bytes of a byte array.
    QVariant asVariant() const;
    // The table of a table output; the caller owns it. Null once taken or
    // when the parameter holds no table.
    std::unique_ptr<DataSet> takeTable();
    // A read-only device over the bytes of a stream output; the caller owns it.
    std::unique_ptr<QIODevice> takeStream();

    // Filled in by the command from the server's answer.
    void setTable(std::unique_ptr<DataSet> table);

private:
    ParamDirection m_direction;
    ParamKind m_kind;
    QVariant m_value;
    std::unique_ptr<DataSet> m_table;
};

} // namespace vrn

/*
 * Keeps a parameter's value in one QVariant and a table apart from it in an owning pointer. The
 * setters replace the variant and the readers convert it, without checking the parameter's kind or
 * direction.
 */
#include "CommandParameter.h"

#include "DataSet.h"

#include <QBuffer>

namespace vrn {

CommandParameter::CommandParameter(ParamDirection direction, ParamKind kind)
    : m_direction(direction)
    , m_kind(kind)
{
}

// Defaulted here and not in the header, because deleting the table needs the complete DataSet
// type.
CommandParameter::~CommandParameter() = default;
CommandParameter::CommandParameter(CommandParameter &&) noexcept = default;
CommandParameter &CommandParameter::operator=(CommandParameter &&) noexcept = default;

void CommandParameter::setText(const QString &text)
{
    m_value = text;
}

void CommandParameter::setBoolean(bool value)
{
    m_value = value;
}

void CommandParameter::setVariant(const QVariant &value)
{
    m_value = value;
}

QString CommandParameter::asText() const
{
    return m_value.isNull() ? QString() : m_value.toString();
}

bool CommandParameter::asBoolean() const
{
    return m_value.toBool();
}

QVariant CommandParameter::asVariant() const
{
    return m_value;
}

std::unique_ptr<DataSet> CommandParameter::takeTable()
{
    return std::move(m_table);
}

std::unique_ptr<QIODevice> CommandParameter::takeStream()
{
    // The value stays in place, so unlike takeTable a further call gives another device that
    // starts at the first byte.
    auto buffer = std::make_unique<QBuffer>();
    // Must come before open, since QBuffer refuses new data while it is open.
    buffer->setData(m_value.toByteArray());
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

void CommandParameter::setTable(std::unique_ptr<DataSet> table)
{
    m_table = std::move(table);
}

} // namespace vrn

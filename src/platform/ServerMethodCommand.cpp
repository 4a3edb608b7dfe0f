#include "ServerMethodCommand.h"

#include "DataSet.h"
#include "Exception.h"
#include "SqlConnection.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <initializer_list>

namespace vrn {

namespace {

struct ParamLayout
{
    ParamDirection direction;
    ParamKind kind;
};

struct MethodLayout
{
    const char16_t *name;
    std::initializer_list<ParamLayout> params;
};

constexpr ParamLayout inText{ParamDirection::In, ParamKind::Text};
constexpr ParamLayout inOutText{ParamDirection::InOut, ParamKind::Text};
constexpr ParamLayout inBoolean{ParamDirection::In, ParamKind::Boolean};
constexpr ParamLayout inVariant{ParamDirection::In, ParamKind::Variant};
constexpr ParamLayout outTable{ParamDirection::Out, ParamKind::Table};
constexpr ParamLayout resultVariant{ParamDirection::Result, ParamKind::Variant};
constexpr ParamLayout resultTable{ParamDirection::Result, ParamKind::Table};
constexpr ParamLayout resultStream{ParamDirection::Result, ParamKind::Stream};

const MethodLayout serverMethods[] = {
    {u"ExecProc", {inText, inText, inText, inText, inText, resultVariant}},
    {u"OpenProc", {inText, inText, inText, inText, inOutText, resultVariant}},
    {u"OpenData", {inText, inText, inText, inText, inOutText, resultTable}},
    {u"OpenDataSet", {inText, inText, inText, inText, inText, outTable, resultVariant}},
    {u"OpenDataToStream", {inText, inText, inText, inText, inOutText, resultStream}},
    {u"DownloadFile", {inText, inText, inText, inBoolean, resultVariant}},
    {u"UploadFile", {inText, inText, inText, inVariant, inBoolean, resultVariant}},
};

const QString serverClassName = QStringLiteral("TServerMethods");
const QLatin1String bytesKey("bytes");

QJsonValue variantToJson(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return QJsonObject{{bytesKey, QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    default:
        return v.toString();
    }
}

QVariant variantFromJson(const QJsonValue &v)
{
    if (v.isObject()) {
        const QJsonValue bytes = v.toObject().value(bytesKey);
        return QByteArray::fromBase64(bytes.toString().toLatin1());
    }
    return v.toVariant();
}

QVariant cellFromJson(const QJsonValue &v, FieldType type)
{
    if (v.isNull() || v.isUndefined())
        return QVariant();
    switch (type) {
    case FieldType::String:
        return v.isString() ? v.toString() : v.toVariant().toString();
    case FieldType::Integer:
        return v.toInteger();
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::DateTime:
        return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    case FieldType::Bytes:
        return QByteArray::fromBase64(v.toString().toLatin1());
    }
    return QVariant();
}

std::unique_ptr<DataSet> tableFromJson(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        throw Exception(QStringLiteral("Invalid answer of %1: the table is missing").arg(where));
    const QJsonObject table = value.toObject();
    QList<FieldDef> fields;
    const QJsonArray columns = table.value(QLatin1String("columns")).toArray();
    fields.reserve(columns.size());
    for (const QJsonValue &c : columns) {
        const QJsonObject column = c.toObject();
        fields.append({column.value(QLatin1String("name")).toString(),
                       DataSet::typeFromName(column.value(QLatin1String("type")).toString())});
    }
    const QJsonArray rows = table.value(QLatin1String("rows")).toArray();
    QList<DataRow> data;
    data.reserve(rows.size());
    for (const QJsonValue &r : rows) {
        const QJsonArray cells = r.toArray();
        DataRow row;
        row.reserve(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i)
            row.append(cellFromJson(i < cells.size() ? cells.at(i) : QJsonValue(), fields.at(i).type));
        data.append(std::move(row));
    }
    return std::make_unique<DataSet>(std::move(fields), std::move(data));
}

} // namespace

ServerMethodCommand::ServerMethodCommand(SqlConnection *connection)
    : m_connection(connection)
{
}

ServerMethodCommand::~ServerMethodCommand() = default;

void ServerMethodCommand::setCommandType(const QString &type)
{
    if (type != m_commandType)
        m_prepared = false;
    m_commandType = type;
}

void ServerMethodCommand::setText(const QString &text)
{
    if (text != m_text)
        m_prepared = false;
    m_text = text;
}

void ServerMethodCommand::prepare()
{
    if (m_prepared)
        return;
    if (m_commandType != QLatin1String(serverMethodCommandType))
        throw Exception(QStringLiteral("Unsupported command type '%1'").arg(m_commandType));
    const qsizetype dot = m_text.indexOf(u'.');
    const QString serverClass = m_text.left(dot);
    const QString method = dot < 0 ? QString() : m_text.mid(dot + 1);
    const MethodLayout *layout = nullptr;
    if (serverClass == serverClassName) {
        for (const MethodLayout &m : serverMethods) {
            if (method == QStringView(m.name))
                layout = &m;
        }
    }
    if (!layout)
        throw Exception(QStringLiteral("Server method '%1' not found").arg(m_text));

    m_parameters.clear();
    m_parameters.reserve(layout->params.size());
    for (const ParamLayout &p : layout->params)
        m_parameters.emplace_back(p.direction, p.kind);
    m_serverClass = serverClass;
    m_method = method;
    m_prepared = true;
    ++m_prepareCount;
}

CommandParameter &ServerMethodCommand::parameter(int position)
{
    prepare();
    if (position < 0 || position >= int(m_parameters.size()))
        throw Exception(QStringLiteral("%1 has no parameter %2").arg(m_text).arg(position));
    return m_parameters[size_t(position)];
}

void ServerMethodCommand::freeOnExecute(std::shared_ptr<void> object)
{
    m_freeOnExecute.push_back(std::move(object));
}

void ServerMethodCommand::execute()
{
    prepare();
    m_freeOnExecute.clear();
    if (!m_connection)
        throw Exception(QStringLiteral("Connection missing for %1").arg(m_text));

    QJsonArray inputs;
    for (const CommandParameter &p : m_parameters) {
        if (!p.isInput())
            continue;
        switch (p.kind()) {
        case ParamKind::Text:
            inputs.append(p.asText());
            break;
        case ParamKind::Boolean:
            inputs.append(p.asBoolean());
            break;
        default:
            inputs.append(variantToJson(p.asVariant()));
            break;
        }
    }
    const QByteArray body =
        QJsonDocument(QJsonObject{{QLatin1String("_parameters"), inputs}}).toJson(QJsonDocument::Compact);

    m_answerSignature.clear();
    SqlConnection::Answer answer = m_connection->post(m_serverClass, m_method, body);
    m_answerSignature = std::move(answer.signature);
    if (!answer.binary) {
        readJsonAnswer(answer.body);
        return;
    }
    // A byte array comes as the body itself; it is the method's result.
    CommandParameter &result = m_parameters.back();
    if (result.direction() != ParamDirection::Result || result.kind() == ParamKind::Table)
        throw Exception(QStringLiteral("Invalid answer of %1: unexpected bytes").arg(m_text));
    result.setVariant(QVariant(std::move(answer.body)));
}

void ServerMethodCommand::readJsonAnswer(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    const QJsonValue result = doc.object().value(QLatin1String("result"));
    if (parseError.error != QJsonParseError::NoError || !result.isArray())
        throw Exception(QStringLiteral("Invalid answer of %1: no result").arg(m_text));
    const QJsonArray values = result.toArray();

    qsizetype next = 0;
    for (CommandParameter &p : m_parameters) {
        if (!p.isOutput())
            continue;
        if (next >= values.size())
            throw Exception(QStringLiteral("Invalid answer of %1: too few results").arg(m_text));
        const QJsonValue v = values.at(next++);
        switch (p.kind()) {
        case ParamKind::Table:
            p.setTable(tableFromJson(v, m_text));
            break;
        case ParamKind::Text:
            p.setText(v.isNull() ? QString() : v.toVariant().toString());
            break;
        case ParamKind::Boolean:
            p.setBoolean(v.toBool());
            break;
        case ParamKind::Variant:
        case ParamKind::Stream:
            p.setVariant(variantFromJson(v));
            break;
        }
    }
}

} // namespace vrn

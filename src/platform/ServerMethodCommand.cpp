#include "ServerMethodCommand.h"

#include "AnswerReader.h"
#include "DataSet.h"
#include "Exception.h"
#include "SqlConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <simdjson.h>

#include <initializer_list>
#include <string_view>
#include <vector>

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
    // A write is never sent twice by the transport, as it may have been
    // carried out when the connection dropped without an answer.
    bool writes;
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
    {u"ExecProc", true, {inText, inText, inText, inText, inText, resultVariant}},
    {u"OpenProc", false, {inText, inText, inText, inText, inOutText, resultVariant}},
    {u"OpenData", false, {inText, inText, inText, inText, inOutText, resultTable}},
    {u"OpenDataSet", false, {inText, inText, inText, inText, inText, outTable, resultVariant}},
    {u"OpenDataToStream", false, {inText, inText, inText, inText, inOutText, resultStream}},
    {u"DownloadFile", false, {inText, inText, inText, inBoolean, resultVariant}},
    {u"UploadFile", true, {inText, inText, inText, inVariant, inBoolean, resultVariant}},
};

const QString serverClassName = QStringLiteral("TServerMethods");
// variantFromJson looks for the same member name in answers, spelt there as a literal, so the two
// change together.
const QLatin1String bytesKey("bytes");

// Picks the JSON form by the variant's own type. Bytes travel as an object so that they cannot be
// taken for text: the bytes of "abc" become {"bytes":"YWJj"}.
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

using simdjson::dom::element;
using simdjson::dom::element_type;

// A number as the text QJsonValue::toVariant().toString() makes of it: whole
// numbers within qint64 as they are, others as the shortest double.
QString numberText(element v)
{
    // Whole numbers beyond qint64 come as UINT64 and take the double path below, so
    // 18446744073709551615 reads "1.8446744073709552e+19".
    if (v.type() == element_type::INT64)
        return QString::number(int64_t(v));
    return QString::number(double(v), 'g', QLocale::FloatingPointShortest);
}

QString stringOf(element v)
{
    const std::string_view text(v);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A value as text the way QJsonValue::toVariant().toString() reads it.
QString textOf(element v)
{
    switch (v.type()) {
    case element_type::STRING:
        return stringOf(v);
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
        return numberText(v);
    case element_type::BOOL:
        return bool(v) ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

QString memberText(simdjson::dom::object object, const char *key)
{
    element v;
    return object[key].get(v) == simdjson::SUCCESS && v.is_string() ? stringOf(v) : QString();
}

// A variant: a byte array's object decoded here, as it may be large; other
// values are small and read as QJsonValue::toVariant() reads them, from
// their own text.
QVariant variantFromJson(element v)
{
    simdjson::dom::object object;
    // An object without a text member "bytes" gives an empty byte array, not an error.
    if (v.get(object) == simdjson::SUCCESS)
        return QByteArray::fromBase64(memberText(object, "bytes").toLatin1());
    const std::string text = simdjson::minify(v);
    // QJsonDocument reads an array or object at the top level, so a lone value is wrapped: 5
    // becomes [5] and is taken back at index 0. fromRawData only borrows text's buffer; joining
    // the parts copies it.
    const QByteArray wrapped = '[' + QByteArray::fromRawData(text.data(), qsizetype(text.size())) + ']';
    return QJsonDocument::fromJson(wrapped).array().at(0).toVariant();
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
    m_writes = layout->writes;
    m_prepared = true;
    ++m_prepareCount;
}

// Prepares first, so a command can be filled right after setText. The reference points into
// m_parameters and is good until a new preparation rebuilds the list.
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
    std::vector<bool> tableAt;
    for (const CommandParameter &p : m_parameters) {
        if (p.isOutput())
            tableAt.push_back(p.kind() == ParamKind::Table);
    }
    AnswerReader reader(std::move(tableAt), m_text, &m_connection->rowCounter());
    SqlConnection::Answer answer =
        m_connection->post(m_serverClass, m_method, body,
                           m_writes ? SqlConnection::Resend::Refused : SqlConnection::Resend::Allowed, &reader);
    m_answerSignature = std::move(answer.signature);
    if (!answer.binary) {
        reader.finish();
        readResults(reader);
        return;
    }
    // A byte array comes as the body itself; it is the method's result.
    CommandParameter &result = m_parameters.back();
    if (result.direction() != ParamDirection::Result || result.kind() == ParamKind::Table)
        throw Exception(QStringLiteral("Invalid answer of %1: unexpected bytes").arg(m_text));
    result.setVariant(QVariant(std::move(answer.body)));
}

void ServerMethodCommand::readResults(AnswerReader &reader)
{
    simdjson::dom::parser parser;
    int position = 0;
    for (CommandParameter &p : m_parameters) {
        if (!p.isOutput())
            continue;
        if (position == reader.resultCount())
            throw Exception(QStringLiteral("Invalid answer of %1: too few results").arg(m_text));
        if (p.kind() == ParamKind::Table) {
            p.setTable(reader.takeTable(position++));
            continue;
        }
        // Other results are small: each is read whole from its own text.
        const QByteArray text = reader.resultText(position++);
        element v;
        if (parser.parse(text.constData(), size_t(text.size()), true).get(v) != simdjson::SUCCESS)
            throw Exception(QStringLiteral("Invalid answer of %1: no result").arg(m_text));
        switch (p.kind()) {
        case ParamKind::Text:
            p.setText(v.is_null() ? QString() : textOf(v));
            break;
        case ParamKind::Boolean:
            p.setBoolean(v.is_bool() && bool(v));
            break;
        case ParamKind::Variant:
        case ParamKind::Stream:
            p.setVariant(variantFromJson(v));
            break;
        case ParamKind::Table:
            break;
        }
    }
}

} // namespace vrn

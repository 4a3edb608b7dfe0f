/*
 * Checks parsed JSON strictly and hands back plain Qt values, raising vrn::Exception at the first
 * thing that does not fit. A caller starts with open(), which returns the root object, and passes
 * that object or ones nested in it to the other methods. The reader keeps no JSON itself, only the
 * document's name for its messages.
 */
#include "LayoutReader.h"

#include "Exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <utility>

namespace vrn {

LayoutReader::LayoutReader(QString document)
    : m_document(std::move(document))
{
}

// Does not return: callers rely on the throw to skip the conversion that follows their check.
void LayoutReader::malformed(const QString &what) const
{
    throw Exception(QStringLiteral("The %1 is not valid: %2").arg(m_document, what));
}

QJsonObject LayoutReader::open(const QByteArray &json, int currentVersion) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        malformed(QStringLiteral("not a JSON object"));
    const QJsonObject root = document.object();
    // A missing version would otherwise read as the fallback 0 and be reported as an unknown
    // version.
    if (!root.value(QStringLiteral("version")).isDouble())
        malformed(QStringLiteral("no \"version\""));
    const int version = wholeNumberOf(root, QStringLiteral("version"), 0);
    if (version < 1 || version > currentVersion)
        malformed(QStringLiteral("version %1 is not known").arg(version));
    return root;
}

QJsonArray LayoutReader::arrayOf(const QJsonObject &object, const QString &key) const
{
    const QJsonValue value = object.value(key);
    // Only an absent key counts as empty; an explicit null is refused below.
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        malformed(QStringLiteral("\"%1\" is not a list").arg(key));
    return value.toArray();
}

QJsonObject LayoutReader::objectAt(const QJsonValue &value, const QString &key) const
{
    if (!value.isObject())
        malformed(QStringLiteral("an entry of \"%1\" is not an object").arg(key));
    return value.toObject();
}

QString LayoutReader::textOf(const QJsonObject &object, const QString &key, bool required) const
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() && !required)
        return {};
    // A required text must be present and not empty, while an optional one may be "".
    if (!value.isString() || (required && value.toString().isEmpty()))
        malformed(QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

bool LayoutReader::flagOf(const QJsonObject &object, const QString &key, bool fallback) const
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return fallback;
    if (!value.isBool())
        malformed(QStringLiteral("\"%1\" is not true or false").arg(key));
    return value.toBool();
}

int LayoutReader::wholeNumberOf(const QJsonObject &object, const QString &key, int fallback) const
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return fallback;
    // With 2.5, int() gives 2, which differs, so it is refused; 3.0 passes as 3.
    const double number = value.toDouble(0.5);
    if (!value.isDouble() || number != double(int(number)))
        malformed(QStringLiteral("\"%1\" is not a whole number").arg(key));
    return int(number);
}

} // namespace vrn

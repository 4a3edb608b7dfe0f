#pragma once

#include <QByteArray>
#include <QString>

class QJsonArray;
class QJsonObject;
class QJsonValue;

namespace vrn {

// Reads the fields of a grid's stored layout document. The first field that
// is not of its kind raises vrn::Exception "The <document> is not valid: ...",
// so that a stored layout is taken whole or not at all.
class LayoutReader
{
public:
    explicit LayoutReader(QString document);

    [[noreturn]] void malformed(const QString &what) const;
    // The document's top object, with a "version" from 1 to currentVersion.
    QJsonObject open(const QByteArray &json, int currentVersion) const;

    // An absent list is empty.
    QJsonArray arrayOf(const QJsonObject &object, const QString &key) const;
    QJsonObject objectAt(const QJsonValue &value, const QString &key) const;
    QString textOf(const QJsonObject &object, const QString &key, bool required) const;
    bool flagOf(const QJsonObject &object, const QString &key, bool fallback) const;
    int wholeNumberOf(const QJsonObject &object, const QString &key, int fallback) const;

private:
    QString m_document;
};

} // namespace vrn

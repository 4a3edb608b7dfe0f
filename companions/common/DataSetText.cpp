#include "DataSetText.h"

#include <DataSet.h>
#include <Exception.h>

#include <QDateTime>
#include <QStringList>

namespace vrn::common {

namespace {

QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            out.append(QLatin1String("\\\\"));
            break;
        case u'\t':
            out.append(QLatin1String("\\t"));
            break;
        case u'\r':
            out.append(QLatin1String("\\r"));
            break;
        case u'\n':
            out.append(QLatin1String("\\n"));
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    default:
        return escaped(value.toString());
    }
}

} // namespace

QString dataSetToText(const DataSet &dataSet, const QString &fields, bool withHeader)
{
    QList<int> columns;
    if (fields.trimmed().isEmpty()) {
        for (int i = 0; i < dataSet.fieldCount(); ++i)
            columns.append(i);
    } else {
        for (const QString &name : fields.split(u',')) {
            const int index = dataSet.fieldIndex(name.trimmed());
            if (index < 0)
                throw Exception(QStringLiteral("Field '%1' not found").arg(name.trimmed()));
            columns.append(index);
        }
    }

    QString text;
    const auto appendLine = [&text](const QStringList &cells) {
        text.append(cells.join(u'\t'));
        text.append(QLatin1String("\r\n"));
    };
    if (withHeader) {
        QStringList names;
        for (int c : columns)
            names.append(escaped(dataSet.fields().at(c).name));
        appendLine(names);
    }
    for (const DataRow &row : dataSet.rows()) {
        QStringList cells;
        for (int c : columns)
            cells.append(valueText(c < row.size() ? row.at(c) : QVariant()));
        appendLine(cells);
    }
    return text;
}

} // namespace vrn::common

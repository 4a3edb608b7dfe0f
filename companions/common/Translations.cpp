/*
 * Turns tab-separated text into an in-memory catalogue and answers look-ups from it. load() passes
 * a file's bytes to parse(), which fills three members side by side: rows by exact key, the first
 * spelling by lower-case key, and the keys in their order. The result is local until it is
 * returned, so a malformed line throws without leaving a half-filled catalogue. text() goes from
 * the exact key to the folded one and then through its fallbacks, while cell() takes the exact key
 * and the raw cell alone.
 */
#include "Translations.h"

#include <Exception.h>

#include <QFile>

namespace vrn::common {

namespace {

// Works in one pass from left to right and consumes both characters of an escape, so an escaped
// backslash followed by n gives a backslash and an n, not a line break. An unknown pair such as \q
// keeps both characters, and a lone backslash at the end of the cell stays.
QString unescapeCell(QStringView cell)
{
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        if (c != u'\\' || i + 1 == cell.size()) {
            out.append(c);
            continue;
        }
        const QChar next = cell.at(++i);
        if (next == u'n')
            out.append(u'\n');
        else if (next == u't')
            out.append(u'\t');
        else if (next == u'\\')
            out.append(u'\\');
        else
            out.append(c).append(next);
    }
    return out;
}

} // namespace

Translations Translations::parse(const QByteArray &tsv)
{
    Translations result;
    const QString text = QString::fromUtf8(tsv);
    const QStringList lines = text.split(u'\n');
    bool headerSeen = false;
    // Skipped lines are counted too, so the number in a message is the line's place in the text.
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line(lines.at(n));
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // Split before unescaping, so a \t written in a cell cannot add a column.
        const QList<QStringView> cells = line.split(u'\t');
        const int lineNumber = int(n) + 1;
        if (!headerSeen) {
            if (cells.first() != u"key")
                throw Exception(QStringLiteral("Translations line %1: header \"key\" expected").arg(lineNumber));
            headerSeen = true;
            continue;
        }
        if (cells.size() != 1 + LanguageCount)
            throw Exception(QStringLiteral("Translations line %1: %2 columns instead of %3")
                                .arg(lineNumber)
                                .arg(cells.size())
                                .arg(1 + LanguageCount));
        const QString key = unescapeCell(cells.first());
        if (key.isEmpty())
            throw Exception(QStringLiteral("Translations line %1: empty key").arg(lineNumber));
        if (result.m_rows.contains(key))
            throw Exception(QStringLiteral("Translations line %1: key \"%2\" given twice").arg(lineNumber).arg(key));
        Row row;
        for (int i = 0; i < LanguageCount; ++i)
            row[i] = unescapeCell(cells.at(i + 1));
        result.m_rows.insert(key, row);
        // Keys that differ only in case: the first one answers other spellings.
        const QString folded = key.toLower();
        if (!result.m_folded.contains(folded))
            result.m_folded.insert(folded, key);
        result.m_order.append(key);
    }
    return result;
}

Translations Translations::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the translations %1: %2").arg(path, file.errorString()));
    return parse(file.readAll());
}

Translations::Language Translations::languageOf(const QString &langCd)
{
    const QString code = langCd.trimmed();
    if (code == u"2")
        return English;
    if (code == u"3")
        return Chinese;
    if (code == u"4")
        return Japanese;
    return Korean;
}

QString Translations::cell(const QString &key, Language language) const
{
    const auto it = m_rows.constFind(key);
    return it == m_rows.cend() ? QString() : it->at(language);
}

QString Translations::text(const QString &key, Language language) const
{
    auto it = m_rows.constFind(key);
    if (it == m_rows.cend()) {
        const auto folded = m_folded.constFind(key.toLower());
        if (folded == m_folded.cend())
            return key;
        // Each value in m_folded is a key that parse() put into m_rows, so this look-up finds its
        // row.
        it = m_rows.constFind(*folded);
    }
    const QString &text = it->at(language);
    if (!text.isEmpty())
        return text;
    const QString &english = it->at(English);
    return english.isEmpty() ? key : english;
}

} // namespace vrn::common

#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

namespace vrn::common {

// The translation catalogue: one row a key with its text in Korean, English,
// Chinese and Japanese, read from tab-separated text so that translators edit
// data, not code.
class Translations
{
public:
    // Column order of the catalogue, and the index that text() takes.
    enum Language { Korean, English, Chinese, Japanese };
    static constexpr int LanguageCount = 4;

    Translations() = default;

    // Reads "key<TAB>ko<TAB>en<TAB>zh<TAB>ja" lines after a header line that
    // starts with "key"; blank lines and lines starting with "#" are skipped.
    // In a cell "\n", "\t" and "\\" stand for a line break, a tab and a
    // backslash. Raises vrn::Exception naming the line for a row with another
    // number of columns, an empty key or a key given twice.
    static Translations parse(const QByteArray &tsv);
    // parse() of a file (a Qt resource path works); raises when unreadable.
    static Translations load(const QString &path);

    // The language of a LANGCD value: "1" Korean, "2" English, "3" Chinese,
    // "4" Japanese; anything else Korean.
    static Language languageOf(const QString &langCd);

    // The key's text; an empty cell falls back to English. A key that is not
    // in the catalogue exactly is looked up without regard to case (the first
    // of the keys that differ only in case), and an unknown key comes back
    // unchanged.
    QString text(const QString &key, Language language) const;
    bool contains(const QString &key) const { return m_rows.contains(key); }
    // The cell as written, empty for an unknown key.
    QString cell(const QString &key, Language language) const;
    QStringList keys() const { return m_order; }
    int count() const { return int(m_order.size()); }

private:
    using Row = std::array<QString, LanguageCount>;

    QHash<QString, Row> m_rows;
    // Lower-case key -> key, for look-ups in another case.
    QHash<QString, QString> m_folded;
    QStringList m_order;
};

} // namespace vrn::common

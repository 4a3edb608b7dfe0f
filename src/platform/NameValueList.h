#pragma once

#include "vrnplatform_export.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace vrn {

// An ordered list of "NAME=value" text entries. Names are compared without
// regard to case; writing an empty value removes the entry, so an empty and
// an absent value are the same thing. Look-up by name takes constant time:
// an index by case-folded name is kept in step with the entries.
class VRNPLATFORM_EXPORT NameValueList
{
public:
    NameValueList() = default;

    // Value after the first "=" of the first entry with that name; empty
    // when absent.
    QString value(const QString &name) const;
    // Replaces the value in place or appends; an empty value removes.
    void setValue(const QString &name, const QString &value);
    void remove(const QString &name);
    bool contains(const QString &name) const { return indexOfName(name) >= 0; }
    int indexOfName(const QString &name) const;
    void clear()
    {
        m_entries.clear();
        m_index.clear();
        m_duplicates = false;
    }
    void setEntries(QStringList entries);
    // Index of the first entry whose name an earlier entry already has;
    // -1 when no name is there twice.
    int firstDuplicate() const;

    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QString &entry(int index) const { return m_entries.at(index); }
    // Part before the first "="; empty for an entry without one.
    QString nameAt(int index) const;
    QString valueAt(int index) const;
    const QStringList &entries() const { return m_entries; }

    // Entries joined by ",", an entry holding a comma, a double quote, a
    // blank or a control character enclosed in double quotes with inner
    // quotes doubled.
    QString commaText() const;
    // Replaces the list by the entries of a comma text; reads back exactly
    // what commaText() wrote. Empty entries are skipped.
    void setCommaText(const QString &text);

    // One entry a line.
    QString text() const;
    void setText(const QString &text);

    static QString quoteEntry(const QString &entry);
    // The entries of a comma text, at most maxEntries of them (all when
    // negative): the text after the last one taken is not read.
    static QStringList splitCommaText(const QString &text, qsizetype maxEntries = -1);

    bool operator==(const NameValueList &other) const { return m_entries == other.m_entries; }

private:
    void rebuildIndex();
    void indexEntry(int index);
    void removeEntry(int index);

    QStringList m_entries;
    // Case-folded name -> index of the first entry of that name.
    QHash<QString, int> m_index;
    // Some name has more than one entry (or had, before a removal).
    bool m_duplicates = false;
};

} // namespace vrn

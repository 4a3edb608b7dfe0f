#include "NameValueList.h"

namespace vrn {

namespace {

bool needsQuotes(const QString &entry)
{
    for (QChar c : entry) {
        if (c == u',' || c == u'"' || c.unicode() <= 0x20)
            return true;
    }
    return false;
}

// Folded code point by code point, as QString::compare(Qt::CaseInsensitive)
// compares, so that the index finds exactly what a comparison would.
QString foldedName(QStringView name)
{
    QString folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c < 0x80) {
            folded += QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::toCaseFolded(QChar::surrogateToUcs4(c, name.at(i + 1).unicode()));
            for (QChar unit : QChar::fromUcs4(code))
                folded += unit;
            ++i;
        } else {
            folded += QChar(char16_t(QChar::toCaseFolded(char32_t(c))));
        }
    }
    return folded;
}

} // namespace

void NameValueList::indexEntry(int index)
{
    const QString &e = m_entries.at(index);
    const qsizetype eq = e.indexOf(u'=');
    if (eq < 0)
        return;
    const QString key = foldedName(QStringView(e).left(eq));
    if (m_index.contains(key))
        m_duplicates = true;
    else
        m_index.insert(key, index);
}

void NameValueList::rebuildIndex()
{
    m_index.clear();
    m_duplicates = false;
    m_index.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        indexEntry(i);
}

void NameValueList::removeEntry(int index)
{
    const QString key = foldedName(QStringView(m_entries.at(index)).left(m_entries.at(index).indexOf(u'=')));
    m_entries.removeAt(index);
    // A later entry of the same name may come first now: only a full
    // rebuild finds it.
    if (m_duplicates) {
        rebuildIndex();
        return;
    }
    m_index.remove(key);
    for (int &i : m_index) {
        if (i > index)
            --i;
    }
}

int NameValueList::indexOfName(const QString &name) const
{
    return m_index.value(foldedName(name), -1);
}

int NameValueList::firstDuplicate() const
{
    if (!m_duplicates)
        return -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString &e = m_entries.at(i);
        const qsizetype eq = e.indexOf(u'=');
        if (eq >= 0 && m_index.value(foldedName(QStringView(e).left(eq))) != i)
            return i;
    }
    return -1;
}

void NameValueList::setEntries(QStringList entries)
{
    m_entries = std::move(entries);
    rebuildIndex();
}

QString NameValueList::value(const QString &name) const
{
    const int i = indexOfName(name);
    return i < 0 ? QString() : valueAt(i);
}

void NameValueList::setValue(const QString &name, const QString &value)
{
    const int i = indexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            removeEntry(i);
        return;
    }
    QString entry = name + u'=' + value;
    if (i >= 0) {
        m_entries[i] = std::move(entry);
        return;
    }
    m_entries.append(std::move(entry));
    indexEntry(int(m_entries.size()) - 1);
}

void NameValueList::remove(const QString &name)
{
    setValue(name, QString());
}

QString NameValueList::nameAt(int index) const
{
    const QString &e = m_entries.at(index);
    const qsizetype eq = e.indexOf(u'=');
    return eq < 0 ? QString() : e.left(eq);
}

QString NameValueList::valueAt(int index) const
{
    const QString &e = m_entries.at(index);
    const qsizetype eq = e.indexOf(u'=');
    return eq < 0 ? QString() : e.mid(eq + 1);
}

QString NameValueList::quoteEntry(const QString &entry)
{
    if (!needsQuotes(entry))
        return entry;
    QString out;
    out.reserve(entry.size() + 2);
    out += u'"';
    for (QChar c : entry) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

QString NameValueList::commaText() const
{
    QString out;
    for (const QString &e : m_entries) {
        if (!out.isEmpty())
            out += u',';
        out += quoteEntry(e);
    }
    return out;
}

QStringList NameValueList::splitCommaText(const QString &text, qsizetype maxEntries)
{
    QStringList result;
    QString current;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Runs between the special characters are copied whole.
    while (i < n && (maxEntries < 0 || result.size() < maxEntries)) {
        const QChar c = text.at(i);
        if (c == u',') {
            // An empty entry, quoted or not, is skipped.
            if (!current.isEmpty())
                result.append(current);
            current.clear();
            ++i;
        } else if (c == u'"') {
            // A quoted run; a doubled quote inside it stands for one quote.
            ++i;
            while (i < n) {
                const qsizetype quote = text.indexOf(u'"', i);
                const qsizetype runEnd = quote < 0 ? n : quote;
                current += QStringView(text).mid(i, runEnd - i);
                i = runEnd;
                if (quote < 0)
                    break;
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    current += u'"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
        } else {
            qsizetype runEnd = i + 1;
            while (runEnd < n && text.at(runEnd) != u',' && text.at(runEnd) != u'"')
                ++runEnd;
            current += QStringView(text).mid(i, runEnd - i);
            i = runEnd;
        }
    }
    if (!current.isEmpty() && (maxEntries < 0 || result.size() < maxEntries))
        result.append(current);
    return result;
}

void NameValueList::setCommaText(const QString &text)
{
    setEntries(splitCommaText(text));
}

QString NameValueList::text() const
{
    QString out;
    for (const QString &e : m_entries) {
        out += e;
        out += u'\n';
    }
    return out;
}

void NameValueList::setText(const QString &text)
{
    m_entries.clear();
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            m_entries.append(line.toString());
    }
    rebuildIndex();
}

} // namespace vrn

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

} // namespace

int NameValueList::indexOfName(const QString &name) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString &e = m_entries.at(i);
        const qsizetype eq = e.indexOf(u'=');
        if (eq < 0)
            continue;
        if (QStringView(e).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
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
            m_entries.removeAt(i);
        return;
    }
    QString entry = name + u'=' + value;
    if (i >= 0)
        m_entries[i] = std::move(entry);
    else
        m_entries.append(std::move(entry));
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

QStringList NameValueList::splitCommaText(const QString &text)
{
    QStringList result;
    QString current;
    bool any = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u',') {
            if (any)
                result.append(current);
            current.clear();
            any = false;
            ++i;
        } else if (c == u'"') {
            // A quoted run; a doubled quote inside it stands for one quote.
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        current += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                current += text.at(i++);
            }
            any = true;
        } else {
            current += c;
            any = true;
            ++i;
        }
    }
    if (any)
        result.append(current);
    result.removeAll(QString());
    return result;
}

void NameValueList::setCommaText(const QString &text)
{
    m_entries = splitCommaText(text);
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
}

} // namespace vrn

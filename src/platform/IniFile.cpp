#include "IniFile.h"

#include "Exception.h"
#include "Files.h"

#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vrn {

namespace {

struct Line
{
    enum Kind { Other, Section, Key };
    QString raw;
    Kind kind = Other;
    QString name;
    QString value;
};

// The encodings that the profile functions of the system's Windows read;
// a file is written back in the one it was read in.
enum class Encoding { Utf8, Utf16LE, Utf16BE, LocalCodePage };

struct Document
{
    QList<Line> lines;
    bool crlf = false;
    Encoding encoding = Encoding::Utf8;
    // A UTF-8 file that began with a byte order mark keeps it; UTF-16 always
    // has one.
    bool bom = false;
    // False when the file exists but cannot be read: writing it would lose
    // what it holds.
    bool readable = true;
};

const char utf8Bom[] = "\xEF\xBB\xBF";
const char utf16LEBom[] = "\xFF\xFE";
const char utf16BEBom[] = "\xFE\xFF";
// The 8-bit code page of Korean Windows: a file without a byte order mark
// that is not UTF-8 was written in it. (ICU's "CP949" is IBM's variant,
// which lacks the extended Hangul syllables.)
const char localCodePage[] = "windows-949";

// The text of the file's bytes; notes the encoding in the document and
// clears readable when the bytes are none of the encodings.
QString decode(QByteArray bytes, Document &doc)
{
    if (bytes.startsWith(utf8Bom)) {
        doc.bom = true;
        bytes.remove(0, 3);
    } else if (bytes.startsWith(utf16LEBom) || bytes.startsWith(utf16BEBom)) {
        doc.encoding = bytes.startsWith(utf16LEBom) ? Encoding::Utf16LE : Encoding::Utf16BE;
        QStringDecoder utf16(doc.encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                               : QStringConverter::Utf16BE);
        return utf16(QByteArrayView(bytes).sliced(2));
    }
    // Stateless, so that a sequence cut off at the end counts as an error.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    doc.encoding = Encoding::LocalCodePage;
    QStringDecoder local(localCodePage, QStringConverter::Flag::Stateless);
    if (!local.isValid()) {
        doc.readable = false;
        return text;
    }
    text = local(bytes);
    // Rewriting bytes that no encoding explains would lose them.
    doc.readable = !local.hasError();
    return text;
}

QByteArray encode(const QString &text, const Document &doc, const QString &fileName)
{
    switch (doc.encoding) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const bool le = doc.encoding == Encoding::Utf16LE;
        QStringEncoder utf16(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return QByteArray(le ? utf16LEBom : utf16BEBom) + QByteArray(utf16(text));
    }
    case Encoding::LocalCodePage: {
        QStringEncoder local(localCodePage);
        QByteArray bytes = local(text);
        if (local.hasError())
            throw Exception(QStringLiteral("Cannot write %1: the text does not fit its code page %2")
                                .arg(fileName, QString::fromLatin1(localCodePage)));
        return bytes;
    }
    case Encoding::Utf8:
        break;
    }
    return (doc.bom ? QByteArray(utf8Bom) : QByteArray()) + text.toUtf8();
}

Line parseLine(QStringView raw)
{
    Line line;
    line.raw = raw.toString();
    const QStringView t = raw.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        line.kind = Line::Section;
        line.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed().toString();
        return line;
    }
    if (t.startsWith(u';'))
        return line;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return line;
    const QStringView name = t.left(eq).trimmed();
    if (name.isEmpty())
        return line;
    line.kind = Line::Key;
    line.name = name.toString();
    line.value = t.mid(eq + 1).trimmed().toString();
    return line;
}

Document load(const QString &fileName)
{
    Document doc;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        doc.readable = !file.exists();
        return doc;
    }
    const QString text = decode(file.readAll(), doc);
    doc.crlf = text.contains(QLatin1String("\r\n"));
    const QList<QStringView> rows = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringView row = rows.at(i);
        if (i == rows.size() - 1 && row.isEmpty())
            break;
        if (row.endsWith(u'\r'))
            row.chop(1);
        doc.lines.append(parseLine(row));
    }
    return doc;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first header of the section, or -1.
qsizetype findSection(const Document &doc, const QString &section)
{
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const Line &l = doc.lines.at(i);
        if (l.kind == Line::Section && sameName(l.name, section))
            return i;
    }
    return -1;
}

// End (exclusive) of the block that starts with the header at index start.
qsizetype sectionEnd(const Document &doc, qsizetype start)
{
    qsizetype i = start + 1;
    while (i < doc.lines.size() && doc.lines.at(i).kind != Line::Section)
        ++i;
    return i;
}

const Line *findKey(const Document &doc, const QString &section, const QString &key)
{
    const qsizetype start = findSection(doc, section);
    if (start < 0)
        return nullptr;
    const qsizetype end = sectionEnd(doc, start);
    for (qsizetype i = start + 1; i < end; ++i) {
        const Line &l = doc.lines.at(i);
        if (l.kind == Line::Key && sameName(l.name, key))
            return &l;
    }
    return nullptr;
}

QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

IniFile::IniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const Document doc = load(m_fileName);
    const Line *line = findKey(doc, section, key);
    return line ? unquote(line->value) : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key);
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = QStringView(text).mid(2).toInt(&ok, 16);
    else if (text.startsWith(u'$'))
        value = QStringView(text).mid(1).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString &section, const QList<QPair<QString, QString>> &values)
{
    // A line break, a "]" in a section or a "=" in a key would let the text
    // add lines of its own to the file.
    const QString trimmedSection = section.trimmed();
    for (const auto &[key, value] : values) {
        const QString trimmedKey = key.trimmed();
        if (trimmedSection.isEmpty() || trimmedKey.isEmpty() || holdsLineBreak(section)
            || holdsLineBreak(key) || holdsLineBreak(value) || section.contains(u']')
            || key.contains(u'=') || trimmedKey.startsWith(u';') || trimmedKey.startsWith(u'[')) {
            throw Exception(QStringLiteral("Cannot write [%1] %2 to %3: the name or value is not valid "
                                           "in a settings file")
                                .arg(section, key, m_fileName));
        }
    }
    if (values.isEmpty())
        return;

    Document doc = load(m_fileName);
    if (!doc.readable)
        throw Exception(QStringLiteral("Cannot read %1").arg(m_fileName));
    qsizetype start = findSection(doc, trimmedSection);
    if (start < 0) {
        if (!doc.lines.isEmpty() && !doc.lines.back().raw.trimmed().isEmpty())
            doc.lines.append(Line{});
        Line header;
        header.kind = Line::Section;
        header.name = trimmedSection;
        header.raw = u'[' + trimmedSection + u']';
        doc.lines.append(header);
        start = doc.lines.size() - 1;
    }

    for (const auto &[key, value] : values) {
        const QString trimmedKey = key.trimmed();
        const qsizetype end = sectionEnd(doc, start);
        qsizetype insertAt = start + 1;
        bool replaced = false;
        for (qsizetype i = start + 1; i < end; ++i) {
            Line &l = doc.lines[i];
            if (l.kind != Line::Key)
                continue;
            if (sameName(l.name, trimmedKey)) {
                l.value = value.trimmed();
                l.raw = l.name + u'=' + value;
                replaced = true;
                break;
            }
            insertAt = i + 1;
        }
        if (!replaced) {
            Line line;
            line.kind = Line::Key;
            line.name = trimmedKey;
            line.value = value.trimmed();
            line.raw = trimmedKey + u'=' + value;
            doc.lines.insert(insertAt, line);
        }
    }

    QString text;
    const QLatin1String eol = doc.crlf ? QLatin1String("\r\n") : QLatin1String("\n");
    for (const Line &l : std::as_const(doc.lines)) {
        text += l.raw;
        text += eol;
    }
    saveFileAtomically(m_fileName, encode(text, doc, m_fileName));
}

} // namespace vrn

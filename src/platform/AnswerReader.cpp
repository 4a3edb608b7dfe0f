/*
 * Reads a JSON answer piece by piece as its bytes arrive and turns its "result" array into raw
 * texts and typed tables, kept by position. read() adds bytes to a buffer, and run() has step()
 * take one unit after another from it, each through a fresh Cursor that starts where the last
 * whole unit ended. A unit cut off by the end of the bytes throws NeedMore and is read again from
 * its start later, so a step must not change lasting state before its unit is whole. finish() must
 * follow the last read(), as it alone checks that the answer was closed and held a result.
 */
#include "AnswerReader.h"

#include "DataSet.h"
#include "Exception.h"

#include <QDateTime>
#include <QLocale>

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vrn {

namespace {

// The same bound on nesting as the whole-document reader of other answers.
constexpr int maxDepth = 1024;

// A unit (a row, a key, a value) runs past the bytes that have arrived.
struct NeedMore
{
};
// The bytes are no JSON, or not of the answer's form.
struct Malformed
{
};

// One JSON value. Cells are reused from row to row, so only the member that belongs to kind is
// current and the others may hold leftovers of an earlier value. Composite stands for an array or
// object, whose content is checked but not kept.
struct Scalar
{
    enum Kind { Null, False, True, Int64, UInt64, Double, String, Composite };
    Kind kind = Null;
    qint64 i = 0;
    quint64 u = 0;
    double d = 0;
    // Decoded UTF-8, valid until the next value is read.
    std::string_view text;
};

// JSON over the bytes that have arrived; NeedMore where they end before the
// unit does. Its rules are those of the whole-document reader of the other
// answers: valid UTF-8, escapes with paired surrogates, no raw control
// characters, integers within 64 bits (unsigned above the signed range),
// doubles within range.
class Cursor
{
public:
    Cursor(const char *begin, const char *end)
        : p(begin)
        , m_end(end)
    {
    }

    // Public because step() moves it over characters it has peeked at, and run() takes it as the
    // start of the next unit once a step returns.
    const char *p;

    // Skips white space first and throws NeedMore at the end of the bytes, so whoever gets a
    // character back may read *p and step over it without a check of its own.
    char peek()
    {
        skipSpace();
        return *p;
    }
    void expect(char c)
    {
        if (peek() != c)
            throw Malformed();
        ++p;
    }
    void skipSpace()
    {
        while (p < m_end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
        if (p == m_end)
            throw NeedMore();
    }

    // Reads the value at the cursor into out. A string with escapes is decoded into scratch, so
    // scratch has to live as long as out.text is used. depth is the nesting the caller already
    // counts around the value, and an array or object adds one to it.
    void value(Scalar &out, std::string &scratch, int depth)
    {
        switch (peek()) {
        case '"':
            out.kind = Scalar::String;
            out.text = string(scratch);
            return;
        case 't':
            literal("true");
            out.kind = Scalar::True;
            return;
        case 'f':
            literal("false");
            out.kind = Scalar::False;
            return;
        case 'n':
            literal("null");
            out.kind = Scalar::Null;
            return;
        case '[':
        case '{':
            skipComposite(scratch, depth + 1);
            out.kind = Scalar::Composite;
            return;
        default:
            number(out);
            return;
        }
    }

    // Checks a value as strictly as value() does but drops it, so bad JSON in a member that is not
    // wanted still makes the whole answer invalid.
    void skipValue(std::string &scratch, int depth)
    {
        Scalar ignored;
        value(ignored, scratch, depth);
    }

    // A string at the cursor; a view into the bytes where it holds no
    // escape, else into scratch.
    std::string_view string(std::string &scratch)
    {
        expect('"');
        const char *run = p;
        bool escaped = false;
        for (;;) {
            // The cast matters: bytes of multi-byte UTF-8 characters are 0x80 and above, which a
            // signed char would hold as negative numbers and so take for control characters.
            while (p < m_end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
                ++p;
            if (p == m_end)
                throw NeedMore();
            if (static_cast<unsigned char>(*p) < 0x20)
                throw Malformed();
            // Checked only once the run has ended within the bytes at hand; a character cut in
            // half by the end of the bytes is not an error yet. Runs end at ASCII characters, so
            // checking them one by one cannot split a valid character.
            if (!simdjson::validate_utf8(run, size_t(p - run)))
                throw Malformed();
            if (*p == '"') {
                if (!escaped) {
                    const std::string_view text(run, size_t(p - run));
                    ++p;
                    return text;
                }
                scratch.append(run, size_t(p - run));
                ++p;
                return scratch;
            }
            // Cleared at the first escape only, as later runs are added to what is there. For
            // a\nb, scratch gets "a", then the line feed, then "b" when the closing quote is met.
            if (!escaped) {
                scratch.clear();
                escaped = true;
            }
            scratch.append(run, size_t(p - run));
            escape(scratch);
            run = p;
        }
    }

private:
    void need(qsizetype bytes)
    {
        if (m_end - p < bytes)
            throw NeedMore();
    }

    // Compares the bytes that are there before asking for the rest: "tr" at the end of the bytes
    // waits for more, while "trx" is refused at once.
    void literal(std::string_view word)
    {
        const qsizetype have = std::min<qsizetype>(m_end - p, qsizetype(word.size()));
        if (std::string_view(p, size_t(have)) != word.substr(0, size_t(have)))
            throw Malformed();
        need(qsizetype(word.size()));
        p += word.size();
    }

    // from_chars stops at the first character that is no hex digit without calling it an error, so
    // the end pointer has to be checked too: "12G4" would otherwise read as 0x12.
    unsigned hex4()
    {
        need(4);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(p, p + 4, value, 16);
        if (error != std::errc() || end != p + 4 || *p == '+' || *p == '-')
            throw Malformed();
        p += 4;
        return value;
    }

    // Decodes the escape at the cursor, backslash included, and adds it to out as UTF-8. If the
    // bytes end within it, NeedMore drops the whole string, and the next attempt starts again at
    // its opening quote.
    void escape(std::string &out)
    {
        need(2);
        const char kind = p[1];
        p += 2;
        switch (kind) {
        case '"':
        case '\\':
        case '/':
            out += kind;
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'u':
            break;
        default:
            throw Malformed();
        }
        char32_t code = hex4();
        // A low surrogate is valid only right after a high one, where the branch below takes it;
        // here it stands alone.
        if (code >= 0xDC00 && code <= 0xDFFF)
            throw Malformed();
        if (code >= 0xD800 && code <= 0xDBFF) {
            need(2);
            if (p[0] != '\\' || p[1] != 'u')
                throw Malformed();
            p += 2;
            const char32_t low = hex4();
            if (low < 0xDC00 || low > 0xDFFF)
                throw Malformed();
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    // Takes all characters a number may consist of first, then checks their order with s. A
    // character that starts no value at all also ends up here from value() and fails in digits(),
    // as nothing was taken.
    void number(Scalar &out)
    {
        const char *start = p;
        while (p < m_end && ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.' || *p == 'e' || *p == 'E'))
            ++p;
        // Where the bytes end, the number may go on in the next ones.
        if (p == m_end)
            throw NeedMore();
        const char *s = start;
        const bool negative = *s == '-';
        if (negative)
            ++s;
        const auto digits = [&] {
            const char *first = s;
            while (s < p && *s >= '0' && *s <= '9')
                ++s;
            if (s == first)
                throw Malformed();
        };
        // A leading zero stands alone: for 012, s stops after the 0 and no longer meets p at the
        // end, so the number is refused.
        if (s < p && *s == '0')
            ++s;
        else
            digits();
        bool whole = true;
        if (s < p && *s == '.') {
            whole = false;
            ++s;
            digits();
        }
        if (s < p && (*s == 'e' || *s == 'E')) {
            whole = false;
            ++s;
            if (s < p && (*s == '+' || *s == '-'))
                ++s;
            digits();
        }
        if (s != p)
            throw Malformed();
        // Without fraction or exponent the number must fit 64 bits: 9223372036854775807 is Int64,
        // 9223372036854775808 is UInt64, and 18446744073709551616 or anything below the signed
        // range is refused instead of being rounded to a double.
        if (whole) {
            if (std::from_chars(start, p, out.i).ec == std::errc()) {
                out.kind = Scalar::Int64;
                return;
            }
            if (!negative && std::from_chars(start, p, out.u).ec == std::errc()) {
                out.kind = Scalar::UInt64;
                return;
            }
            throw Malformed();
        }
        out.kind = Scalar::Double;
        if (std::from_chars(start, p, out.d).ec == std::errc())
            return;
        // Out of range: too small reads as zero, too large is refused.
        long double wide = 0;
        if (std::from_chars(start, p, wide).ec != std::errc() || std::fabs(wide) >= 1)
            throw Malformed();
        out.d = negative ? -0.0 : 0.0;
    }

    // Called with the cursor on the opening bracket. It calls itself through skipValue(), so the
    // bound on depth also bounds the use of the stack. A comma before the closing bracket is
    // refused, because a value or a key has to follow it.
    void skipComposite(std::string &scratch, int depth)
    {
        if (depth > maxDepth)
            throw Malformed();
        const char close = *p == '[' ? ']' : '}';
        ++p;
        if (peek() == close) {
            ++p;
            return;
        }
        for (;;) {
            if (close == '}') {
                string(scratch);
                expect(':');
            }
            skipValue(scratch, depth);
            const char next = peek();
            ++p;
            if (next == close)
                return;
            if (next != ',')
                throw Malformed();
        }
    }

    const char *m_end;
};

// Lets the cache be searched with a string_view, so that a hit needs no std::string for the key.
struct TransparentHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// Values that a column repeats are made once and shared, as the server's
// texts and dates mostly repeat; a column of ever new values stops adding
// to its cache once it is full.
template <typename T>
class ValueCache
{
public:
    template <typename Make>
    T value(std::string_view key, Make make)
    {
        // The key is the decoded JSON text, which may point into the buffer or into a cell's own
        // string; it is copied only when an entry is added. Once the cache is full, the entries it
        // has go on being found, and new values are made each time.
        const auto found = m_values.find(key);
        if (found != m_values.end())
            return found->second;
        T made = make();
        if (m_values.size() < maxEntries)
            m_values.emplace(std::string(key), made);
        return made;
    }

private:
    static constexpr size_t maxEntries = 4096;
    std::unordered_map<std::string, T, TransparentHash, std::equal_to<>> m_values;
};

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A value as text the way QJsonValue::toVariant().toString() reads it:
// whole numbers within qint64 as they are, others as the shortest double.
QString textOf(const Scalar &v)
{
    switch (v.kind) {
    case Scalar::String:
        return fromUtf8(v.text);
    case Scalar::Int64:
        return QString::number(v.i);
    case Scalar::UInt64:
        return QString::number(double(v.u), 'g', QLocale::FloatingPointShortest);
    case Scalar::Double:
        return QString::number(v.d, 'g', QLocale::FloatingPointShortest);
    case Scalar::True:
        return QStringLiteral("true");
    case Scalar::False:
        return QStringLiteral("false");
    default:
        return QString();
    }
}

// A cell as its column's type reads it; a cell of another JSON kind reads
// as QJsonValue's conversions do (0 for a fraction or a number beyond 64
// bits as an integer, empty text for an array).
struct ColumnReader
{
    // Type of the column as the answer names it. The two caches belong to this one column of this
    // one table and go when endTable() clears the readers.
    FieldType type;
    ValueCache<QString> texts;
    ValueCache<QDateTime> dates;

    void write(DataSet &table, int field, const Scalar &v)
    {
        // Nothing is written for null, so the cell stays as the table's appendRow() left it.
        if (v.kind == Scalar::Null)
            return;
        switch (type) {
        case FieldType::String:
            table.appendText(field, v.kind == Scalar::String ? texts.value(v.text, [&] { return fromUtf8(v.text); })
                                                             : textOf(v));
            return;
        case FieldType::Integer:
            // A whole number written with a fraction or exponent arrives as Double and still
            // counts: 1e3 gives 1000, 2.5 gives 0. The range is tested before the cast, which is
            // undefined outside it; the upper bound is excluded because 2^63 itself does not fit
            // qint64.
            if (v.kind == Scalar::Int64)
                table.appendInteger(field, v.i);
            else if (v.kind == Scalar::Double && v.d >= -9223372036854775808.0 && v.d < 9223372036854775808.0
                     && v.d == std::trunc(v.d))
                table.appendInteger(field, qint64(v.d));
            else
                table.appendInteger(field, 0);
            return;
        case FieldType::Float:
            table.appendFloat(field, v.kind == Scalar::Int64    ? double(v.i)
                                     : v.kind == Scalar::UInt64 ? double(v.u)
                                     : v.kind == Scalar::Double ? v.d
                                                                : 0.0);
            return;
        case FieldType::Boolean:
            table.appendBoolean(field, v.kind == Scalar::True);
            return;
        case FieldType::DateTime:
            // A value that is no string gives an invalid date. Text that is no ISO date does as
            // well, and that result is cached like any other.
            table.appendDateTime(field, v.kind == Scalar::String ? dates.value(v.text,
                                                                               [&] {
                                                                                   return QDateTime::fromString(
                                                                                       fromUtf8(v.text),
                                                                                       Qt::ISODateWithMs);
                                                                               })
                                                                 : QDateTime::fromString(QString(), Qt::ISODateWithMs));
            return;
        case FieldType::Bytes:
            table.appendBytes(field, QByteArray::fromBase64(textOf(v).toLatin1()));
            return;
        }
    }
};

// A missing member and one that is no string both give a null QString, so a column without a name
// or type is still added and the columns after it keep their positions.
QString memberText(simdjson::dom::object object, const char *key)
{
    simdjson::dom::element v;
    if (object[key].get(v) != simdjson::SUCCESS || !v.is_string())
        return QString();
    const std::string_view text(v);
    return fromUtf8(text);
}

} // namespace

// Everything that lasts from one read() to the next. A position in "result" is the same number in
// tableAt, texts and tables.
struct AnswerReader::Parser
{
    // The unit expected next. Values are split into small units where possible, so that little has
    // to be read again when the bytes run out; a table is read row by row for that reason.
    enum class State {
        Start,
        TopMember,
        TopSkip,
        ResultOpen,
        ResultItem,
        ResultValue,
        TableOpen,
        TableMember,
        TableSkip,
        Columns,
        RowsOpen,
        RowItem,
        Trailing
    };

    std::vector<bool> tableAt;
    QString where;
    std::atomic<qint64> *rowCounter;

    QByteArray buffer;
    // Bytes left over that make no whole unit yet: parsing waits until twice
    // as many are there, so that a long value is not read over and over.
    qsizetype retryAt = 0;
    std::string scratch;
    State state = State::Start;
    bool topFirst = true;
    bool resultFirst = true;
    bool haveResult = false;
    // Position of the item being read; it goes up only when that item is complete, so it is also
    // the count of finished items.
    int index = 0;
    std::vector<QByteArray> texts;
    std::vector<std::unique_ptr<DataSet>> tables;
    qint64 rowsRead = 0;
    qint64 rowsCounted = 0;

    // The table being read.
    bool tableFirst = true;
    bool haveColumns = false;
    bool haveRows = false;
    bool rowsFirst = true;
    std::unique_ptr<DataSet> table;
    std::vector<ColumnReader> readers;
    // The cells of the row being read, each string's escapes decoded into
    // its own text: a row goes into the table only once it is whole.
    std::vector<Scalar> cells;
    std::vector<std::string> cellTexts;
    // Rows that came before the columns, as their text.
    QList<QByteArray> earlyRows;

    // Ends reading with the error for all malformed or incomplete answers; where tells which
    // request it was.
    [[noreturn]] void invalid() const
    {
        throw Exception(QStringLiteral("Invalid answer of %1: no result").arg(where));
    }

    bool isTable(int position) const { return position < int(tableAt.size()) && tableAt[size_t(position)]; }

    void beginTable()
    {
        tableFirst = true;
        haveColumns = false;
        haveRows = false;
        rowsFirst = true;
        table.reset();
        readers.clear();
        earlyRows.clear();
    }

    void endTable()
    {
        if (!table)
            table = std::make_unique<DataSet>();
        takeEarlyRows();
        // Positions that hold texts get null entries, so that a table stays at its own place: with
        // tableAt {false, true} the table is tables[1] and tables[0] is null.
        if (tables.size() <= size_t(index))
            tables.resize(size_t(index) + 1);
        tables[size_t(index)] = std::move(table);
        readers.clear();
    }

    void readColumns(const char *begin, const char *end)
    {
        simdjson::dom::parser parser;
        simdjson::dom::element value;
        // The last argument lets simdjson copy the bytes into a padded buffer of its own. It reads
        // some way past the end of its input, and here the columns are followed directly by the
        // rest of the answer or by the end of the buffer.
        if (parser.parse(begin, size_t(end - begin), true).get(value) != simdjson::SUCCESS)
            invalid();
        QList<FieldDef> fields;
        simdjson::dom::array columns;
        if (value.get(columns) == simdjson::SUCCESS) {
            for (simdjson::dom::element c : columns) {
            QString name;
            QString type;
            simdjson::dom::object column;
            if (c.get(column) == simdjson::SUCCESS) {
                name = memberText(column, "name");
                type = memberText(column, "type");
            }
                fields.append({name, DataSet::typeFromName(type)});
                readers.push_back({fields.constLast().type, {}, {}});
            }
        }
        // Sized once for the table's columns and not while a row is being read: a cell's text may
        // point into its string in cellTexts, and a resize could move that string.
        cells.resize(readers.size());
        cellTexts.resize(readers.size());
        table = std::make_unique<DataSet>(std::move(fields));
    }

    void takeEarlyRows()
    {
        if (!table)
            return;
        // The added space ends a row that is a bare number, say 5, which number() would otherwise
        // take for cut off. NeedMore must not leave this loop, because run() would take it as a
        // wait for more bytes.
        for (const QByteArray &text : std::as_const(earlyRows)) {
            // A row's text is whole, so it never runs short.
            const QByteArray padded = text + ' ';
            Cursor c(padded.constBegin(), padded.constEnd());
            try {
                appendRow(c);
            } catch (const NeedMore &) {
                invalid();
            }
        }
        earlyRows.clear();
    }

    // One row at the cursor: the cells its columns read, missing values for
    // cells it lacks, and missing values only for a row that is no array.
    void appendRow(Cursor &c)
    {
        size_t count = 0;
        if (c.peek() != '[') {
            c.skipValue(scratch, 1);
        } else {
            ++c.p;
            if (c.peek() == ']') {
                ++c.p;
            } else {
                for (;;) {
                    // Cells beyond the columns are checked and dropped. With two columns, [1,2,3]
                    // fills both and skips the 3.
                    if (count < cells.size())
                        c.value(cells[count], cellTexts[count], 1);
                    else
                        c.skipValue(scratch, 1);
                    ++count;
                    const char next = c.peek();
                    ++c.p;
                    if (next == ']')
                        break;
                    if (next != ',')
                        throw Malformed();
                }
            }
        }
        // Nothing before this line touches the table, so a row cut off by the end of the bytes
        // leaves it unchanged and can be read again without being added twice.
        table->appendRow();
        for (size_t i = 0; i < count && i < cells.size(); ++i)
            readers[i].write(*table, int(i), cells[i]);
        ++rowsRead;
    }

    static bool keyIs(std::string_view key, const char *name) { return key == name; }

    // One unit at the cursor; what it changes is changed only once the unit
    // was whole.
    void step(Cursor &c)
    {
        switch (state) {
        case State::Start:
            c.expect('{');
            state = State::TopMember;
            return;
        case State::TopMember: {
            if (c.peek() == '}') {
                ++c.p;
                state = State::Trailing;
                return;
            }
            if (!topFirst)
                c.expect(',');
            c.peek();
            // Only the first "result" counts; a later one is skipped like any other member. The
            // key is compared before the cursor moves on, as it may be a view into scratch.
            const bool result = keyIs(c.string(scratch), "result") && !haveResult;
            c.expect(':');
            topFirst = false;
            state = result ? State::ResultOpen : State::TopSkip;
            return;
        }
        case State::TopSkip:
            c.skipValue(scratch, 1);
            state = State::TopMember;
            return;
        case State::ResultOpen:
            c.expect('[');
            state = State::ResultItem;
            return;
        case State::ResultItem:
            if (c.peek() == ']') {
                ++c.p;
                haveResult = true;
                state = State::TopMember;
                return;
            }
            // The comma is a unit of its own here: once it is taken, resultFirst is false and the
            // state moves on, so a value that runs short is read again without its comma.
            if (!resultFirst)
                c.expect(',');
            resultFirst = false;
            state = isTable(index) ? State::TableOpen : State::ResultValue;
            return;
        case State::ResultValue: {
            // peek() runs first and moves the cursor over white space, so that the kept text
            // starts at the value itself.
            const char *begin = (c.peek(), c.p);
            c.skipValue(scratch, 2);
            if (texts.size() <= size_t(index))
                texts.resize(size_t(index) + 1);
            // The JSON text as it came, so a string keeps its quotes and escapes. It is copied
            // because run() removes the bytes it has read from the buffer.
            texts[size_t(index)] = QByteArray(begin, c.p - begin);
            ++index;
            state = State::ResultItem;
            return;
        }
        case State::TableOpen:
            if (c.peek() != '{')
                throw Exception(QStringLiteral("Invalid answer of %1: the table is missing").arg(where));
            ++c.p;
            beginTable();
            state = State::TableMember;
            return;
        case State::TableMember: {
            if (c.peek() == '}') {
                ++c.p;
                endTable();
                ++index;
                state = State::ResultItem;
                return;
            }
            if (!tableFirst)
                c.expect(',');
            c.peek();
            const std::string_view key = c.string(scratch);
            const bool columns = keyIs(key, "columns") && !haveColumns;
            const bool rowsKey = keyIs(key, "rows") && !haveRows;
            c.expect(':');
            tableFirst = false;
            state = columns ? State::Columns : rowsKey ? State::RowsOpen : State::TableSkip;
            return;
        }
        case State::TableSkip:
            c.skipValue(scratch, 3);
            state = State::TableMember;
            return;
        case State::Columns: {
            const char *begin = (c.peek(), c.p);
            c.skipValue(scratch, 3);
            readColumns(begin, c.p);
            haveColumns = true;
            // Rows that came ahead of the columns go in now, before any row read after them, which
            // keeps the order of the answer.
            takeEarlyRows();
            state = State::TableMember;
            return;
        }
        case State::RowsOpen:
            if (c.peek() == '[') {
                ++c.p;
                rowsFirst = true;
                state = State::RowItem;
            } else {
                // A "rows" that is no array is passed over and adds no rows, yet it counts as
                // seen, so a second "rows" is skipped too.
                c.skipValue(scratch, 3);
                state = State::TableMember;
            }
            haveRows = true;
            return;
        case State::RowItem:
            if (c.peek() == ']') {
                ++c.p;
                state = State::TableMember;
                return;
            }
            if (!rowsFirst)
                c.expect(',');
            if (haveColumns) {
                appendRow(c);
            } else {
                // Without the columns the cell types are not known yet, so the row is kept as text
                // until readColumns() has run.
                const char *begin = (c.peek(), c.p);
                c.skipValue(scratch, 4);
                earlyRows.append(QByteArray(begin, c.p - begin));
            }
            // Set only after the row is whole, as comma and row are one unit here: when the row
            // runs short, both are read again.
            rowsFirst = false;
            return;
        case State::Trailing:
            // White space may follow the closing brace; at the end of the bytes peek() throws
            // NeedMore, which ends the run as usual. Any other character gets past it and is
            // refused.
            c.peek();
            throw Malformed();
        }
    }

    // The loop has no other way out than an exception, NeedMore being the normal one. With the
    // bytes {"res the first step takes the brace, the second runs short in the key, and "res
    // stays: 4 bytes, so read() parses again from 8 on.
    void run()
    {
        const char *begin = buffer.constData();
        const char *end = begin + buffer.size();
        const char *done = begin;
        try {
            for (;;) {
                Cursor c(done, end);
                step(c);
                // Reached only when the step was whole; otherwise done still marks the start of
                // the unit that ran short.
                done = c.p;
            }
        } catch (const NeedMore &) {
        } catch (const Malformed &) {
            invalid();
        }
        buffer.remove(0, done - begin);
        retryAt = 2 * buffer.size();
        // The counter is raised once per run by the rows added since the last time, 50 for 150
        // read and 100 counted, not once per row. Relaxed order is enough for a bare count that
        // announces no other data.
        if (rowCounter && rowsRead != rowsCounted) {
            rowCounter->fetch_add(rowsRead - rowsCounted, std::memory_order_relaxed);
            rowsCounted = rowsRead;
        }
    }
};

// tableAt tells for each position in "result" whether a table is expected there; positions past
// its end are read as text. rowCounter is not owned: it may be null, and otherwise has to outlive
// the reading.
AnswerReader::AnswerReader(std::vector<bool> tableAt, QString where, std::atomic<qint64> *rowCounter)
    : d(std::make_unique<Parser>())
{
    d->tableAt = std::move(tableAt);
    d->where = std::move(where);
    d->rowCounter = rowCounter;
}

AnswerReader::~AnswerReader() = default;

// Throws as soon as the bytes read so far cannot belong to a valid answer. Bytes may be split
// anywhere, even within a character or an escape.
void AnswerReader::read(const char *data, qsizetype size)
{
    d->buffer.append(data, size);
    if (d->buffer.size() >= d->retryAt)
        d->run();
}

void AnswerReader::finish()
{
    // Run whatever retryAt says, since no more bytes will come and the last ones may still be
    // waiting unread.
    d->run();
    if (d->state != Parser::State::Trailing || !d->haveResult)
        d->invalid();
}

// Counts finished items, tables and texts alike; it can be asked while the answer is still coming
// in.
int AnswerReader::resultCount() const
{
    return d->index;
}

// Empty for a position that holds a table, is out of range or has not been read yet.
QByteArray AnswerReader::resultText(int position) const
{
    return position >= 0 && size_t(position) < d->texts.size() ? d->texts[size_t(position)] : QByteArray();
}

// Hands the table over to the caller, so a second call for the same position gives null, as does a
// position that holds a text or has not been read.
std::unique_ptr<DataSet> AnswerReader::takeTable(int position)
{
    if (position < 0 || size_t(position) >= d->tables.size())
        return nullptr;
    return std::move(d->tables[size_t(position)]);
}

} // namespace vrn

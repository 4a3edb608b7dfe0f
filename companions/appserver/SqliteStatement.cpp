/*
 * Runs one prepared SQLite statement as often as needed: exec() binds the values and takes the
 * first step, next() moves through the rows and value() reads the current one. The first step
 * belongs to exec() because a column without a declared type takes its type from the first row;
 * that row is then held back until next() asks for it. Two flags keep the position:
 * m_firstRowPending for a row fetched but not handed out, m_onRow for a row that value() may read.
 * The statement is reset as soon as the rows end, on failure and in finish(), so that it does not
 * hold its read snapshot longer than needed.
 */
#include "SqliteStatement.h"

#include <Exception.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUuid>

#include <sqlite3.h>

namespace vrn::appserver {

namespace {

// The type Qt SQL gives a column of this declared type (compared without
// regard to case, as SQLite does).
QMetaType declaredType(const char *declared)
{
    const auto is = [declared](const char *name) { return qstricmp(declared, name) == 0; };
    if (is("integer") || is("int"))
        return QMetaType::fromType<int>();
    // Only "numeric" is matched as a prefix, so "NUMERIC(10,2)" gives double. Any other name must
    // match whole: "bigint" and "varchar(20)" fall through to QString.
    if (is("double") || is("float") || is("real") || qstrnicmp(declared, "numeric", 7) == 0)
        return QMetaType::fromType<double>();
    if (is("blob"))
        return QMetaType::fromType<QByteArray>();
    if (is("boolean") || is("bool"))
        return QMetaType::fromType<bool>();
    return QMetaType::fromType<QString>();
}

// The type Qt SQL gives a column without a declared type: that of its value
// in the first row, none for an empty result.
QMetaType storedType(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER:
        return QMetaType::fromType<int>();
    case SQLITE_FLOAT:
        return QMetaType::fromType<double>();
    case SQLITE_BLOB:
        return QMetaType::fromType<QByteArray>();
    case SQLITE_TEXT:
        return QMetaType::fromType<QString>();
    // Covers a NULL in the first row and the -1 that exec() passes when there is no row.
    default:
        return QMetaType();
    }
}

// What Qt SQL binds as NULL.
bool bindsAsNull(const QVariant &v)
{
    // isNull() does not look inside the variant, so a null or invalid value within it needs the
    // checks by type below.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QDate:
        return v.toDate().isNull();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QUuid:
        return v.toUuid().isNull();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt *statement, int index, const QString &text, void (*lifetime)(void *))
{
    // A non-null pointer, so that empty text binds as text.
    static const char16_t empty[1] = {};
    // SQLite binds NULL for a null pointer, whatever the length.
    const void *data = text.isEmpty() ? static_cast<const void *>(empty) : static_cast<const void *>(text.constData());
    // The length is in bytes: three UTF-16 units make 6. lifetime tells SQLite whether the text
    // stays in place (SQLITE_STATIC) or must be copied (SQLITE_TRANSIENT).
    return sqlite3_bind_text16(statement, index, data, int(text.size() * qsizetype(sizeof(QChar))), lifetime);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    // The persistent flag tells SQLite that the statement will be kept and run many times.
    const int code = sqlite3_prepare16_v3(db, sql.constData(), int(sql.size() * qsizetype(sizeof(QChar))),
                                          SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr);
    if (code != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        // The destructor does not run when a constructor throws, so the clean-up happens here,
        // after the message was copied.
        sqlite3_finalize(m_statement);
        throw Exception(QStringLiteral("SQL prepare failed: %1").arg(error));
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::fail(int code)
{
    // Read before the reset, since a later call on the connection can replace the message. The
    // reset leaves the statement ready for another exec().
    const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_statement);
    m_firstRowPending = false;
    m_onRow = false;
    throw Exception(QStringLiteral("SQL failed: %1 (%2)").arg(error).arg(code));
}

// index counts from 1, as SQLite does. The value must be an element of m_bound, because text and
// bytes are bound by pointer and have to outlive the steps.
void SqliteStatement::bind(int index, const QVariant &value)
{
    int code = SQLITE_OK;
    if (value.typeId() == QMetaType::QString && value.toString().isNull()) {
        // An absent parameter reads as a null QString; the columns and
        // comparisons want empty text.
        code = bindText(m_statement, index, QString(), SQLITE_STATIC);
    } else if (bindsAsNull(value)) {
        code = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::QString:
            // Points into the string held by the variant; value.toString() would give a temporary
            // that is gone before the step.
            code = bindText(m_statement, index, *static_cast<const QString *>(value.constData()), SQLITE_STATIC);
            break;
        case QMetaType::QByteArray: {
            const auto *bytes = static_cast<const QByteArray *>(value.constData());
            code = sqlite3_bind_blob(m_statement, index, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            code = sqlite3_bind_int(m_statement, index, value.toInt());
            break;
        case QMetaType::Double:
            code = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            // An unsigned value such as 4000000000 does not fit a 32-bit int, so it goes in as 64
            // bits.
            code = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::QDateTime:
            // The formatted text is a temporary, so SQLite has to copy it; the same holds for the
            // two cases below.
            code = bindText(m_statement, index, value.toDateTime().toString(Qt::ISODateWithMs), SQLITE_TRANSIENT);
            break;
        case QMetaType::QTime:
            code = bindText(m_statement, index, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")),
                            SQLITE_TRANSIENT);
            break;
        default:
            code = bindText(m_statement, index, value.toString(), SQLITE_TRANSIENT);
            break;
        }
    }
    if (code != SQLITE_OK)
        fail(code);
}

void SqliteStatement::exec(const QVariantList &values)
{
    m_onRow = false;
    m_firstRowPending = false;
    // SQLite refuses to bind to a statement that is in the middle of its rows.
    sqlite3_reset(m_statement);
    // SQLite would not complain about a value too few: the parameter would be NULL or keep its
    // value from the previous run.
    if (values.size() != sqlite3_bind_parameter_count(m_statement))
        throw Exception(QStringLiteral("SQL failed: %1 values for %2 parameters")
                            .arg(values.size())
                            .arg(sqlite3_bind_parameter_count(m_statement)));
    m_bound = values;
    for (int i = 0; i < m_bound.size(); ++i)
        bind(i + 1, m_bound.at(i));

    // For an INSERT, UPDATE or DELETE without result rows this step does the whole work.
    const int code = sqlite3_step(m_statement);
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        fail(code);
    m_firstRowPending = code == SQLITE_ROW;
    const int columns = sqlite3_column_count(m_statement);
    m_types.resize(columns);
    for (int i = 0; i < columns; ++i) {
        // An expression such as COUNT(*) has no declared type, so the type of its first value
        // decides.
        const char *declared = sqlite3_column_decltype(m_statement, i);
        m_types[i] = declared && *declared ? declaredType(declared)
                                           : storedType(m_firstRowPending ? sqlite3_column_type(m_statement, i) : -1);
    }
    // Done: the read snapshot ends now, as with Qt SQL.
    if (!m_firstRowPending)
        sqlite3_reset(m_statement);
}

bool SqliteStatement::next()
{
    // With two rows, the first call hands out the row that exec() fetched, the second steps to row
    // two, and the third finds the end, resets and returns false.
    if (m_firstRowPending) {
        m_firstRowPending = false;
        m_onRow = true;
        return true;
    }
    // Stepping a statement that was reset would run it again from the start, so a call after the
    // end must stop here.
    if (!m_onRow)
        return false;
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    m_onRow = false;
    if (code != SQLITE_DONE)
        fail(code);
    sqlite3_reset(m_statement);
    return false;
}

QVariant SqliteStatement::value(int column) const
{
    // Before the first next(), after the last row or for an unknown column the answer is an
    // invalid QVariant.
    if (!m_onRow || column < 0 || column >= m_types.size())
        return {};
    // Goes by how this one value is stored, which can differ from columnType(): SQLite lets a
    // column hold values of several types.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_statement, column)));
    }
    case SQLITE_NULL:
        // A null variant that still has the type QString.
        return QVariant(QMetaType::fromType<QString>());
    default: {
        // The text must be fetched before its size: this call converts to UTF-16, and the byte
        // count is then that of the converted text.
        const auto *text = static_cast<const QChar *>(sqlite3_column_text16(m_statement, column));
        return QVariant(QString(text, sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar))));
    }
    }
}

int SqliteStatement::numRowsAffected() const
{
    // The count belongs to the connection, not to this statement, so it must be read before
    // another change runs on it.
    return sqlite3_changes(m_db);
}

void SqliteStatement::finish()
{
    m_firstRowPending = false;
    m_onRow = false;
    sqlite3_reset(m_statement);
}

int SqliteStatement::columnCount() const
{
    return int(m_types.size());
}

QString SqliteStatement::columnName(int column) const
{
    // The names are cached and read again only when SQLite has prepared the statement anew or the
    // number of columns has changed.
    const int reprepared = sqlite3_stmt_status(m_statement, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (reprepared != m_namesReprepared || m_names.size() != m_types.size()) {
        m_names.clear();
        for (int i = 0; i < m_types.size(); ++i) {
            const auto *name = static_cast<const QChar *>(sqlite3_column_name16(m_statement, i));
            m_names.append(name ? QString(name).remove(u'"') : QString());
        }
        m_namesReprepared = reprepared;
    }
    // A column out of range gives an empty name.
    return m_names.value(column);
}

QMetaType SqliteStatement::columnType(int column) const
{
    return m_types.value(column);
}

} // namespace vrn::appserver

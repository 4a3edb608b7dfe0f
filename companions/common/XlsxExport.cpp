#include "XlsxExport.h"

#include "DataSetText.h"
#include "ExportSheet.h"

#include <Exception.h>
#include <Files.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace vrn::common {

namespace {

// Excel's limits: characters in a cell, in a sheet name, columns in a sheet,
// and the widest column.
constexpr int maxCellText = 32767;
constexpr int maxSheetName = 31;
constexpr int maxColumns = 16384;
constexpr double maxColumnWidth = 255;
constexpr double minColumnWidth = 8;
constexpr double widthPadding = 2;
// Rows written between two questions whether to go on.
constexpr int rowsPerCheck = 512;

// Throws and does not return, so callers may go on as if the condition they tested had been met.
[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    throw Exception(QStringLiteral("Cannot write the file '%1': %2").arg(QDir::toNativeSeparators(path), reason));
}

void check(lxw_error error, const QString &path)
{
    if (error != LXW_NO_ERROR)
        refuse(path, QString::fromUtf8(lxw_strerror(error)));
}

// Makes a name that Excel accepts: none of the characters it forbids, no apostrophe at either end
// and at most 31 UTF-16 units. "A/B" becomes "A_B", and a title with nothing left becomes
// "Sheet1".
QString sheetName(const QString &title)
{
    QString name = title.simplified();
    for (QChar &c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    }
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name.truncate(maxSheetName);
    // The cut may fall inside a surrogate pair; half a pair has no valid UTF-8 form.
    if (name.size() == maxSheetName && name.back().isHighSurrogate())
        name.chop(1);
    // Done after the cut, which can bring an apostrophe from the middle of the title to the end.
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

// The text as a cell holds it: a NUL would end the C string early, and a
// longer text than a cell takes is cut without splitting a character.
QByteArray cellText(QString text)
{
    text.remove(QChar(u'\0'));
    if (text.size() > maxCellText) {
        text.truncate(maxCellText);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text.toUtf8();
}

// Width in Excel's units (the width of a digit): East Asian wide characters
// take about two.
double textWidth(const QString &text)
{
    // width is the widest finished line and line the one being measured; a cell with line breaks
    // is as wide as its longest line.
    double width = 0;
    double line = 0;
    for (const QChar c : text) {
        if (c == u'\n') {
            width = std::max(width, line);
            line = 0;
        } else if (c.isLowSurrogate()) {
            // A surrogate pair was already counted as two at its high half.
            continue;
        } else {
            const char16_t u = c.unicode();
            const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                              (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                              (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                              (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate();
            line += wide ? 2 : 1;
        }
    }
    return std::max(width, line);
}

// The width of the number as Excel's general format shows it, without
// making its text where it is a whole number.
double numberWidth(double number)
{
    // Fractions and numbers from 1e15 up are measured on their text with 15 significant digits.
    if (std::trunc(number) != number || std::fabs(number) >= 1e15)
        return QString::number(number, 'g', 15).size();
    // Starts with one digit, plus one for a minus sign, and adds one for each division by ten:
    // -1234 starts at 2, is divided three times and gives 5.
    double width = number < 0 ? 2 : 1;
    for (double rest = std::fabs(number); rest >= 10; rest /= 10)
        ++width;
    return width;
}

// Excel keeps 15 significant digits of a number.
constexpr int maxNumberDigits = 15;

// The digits of a whole number that a number cell cannot hold exactly.
std::optional<QString> longWholeNumber(const QVariant &value)
{
    QString digits;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        digits = value.toString();
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
        digits = value.toString().trimmed();
        if (!whole.match(digits).hasMatch())
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    qsizetype count = digits.size();
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        --count;
    if (count <= maxNumberDigits)
        return std::nullopt;
    return digits;
}

class SheetWriter
{
public:
    // The formats belong to the workbook, which frees them when it is closed, so there is no
    // destructor here. A cell takes a single format, hence a bold twin for each number format.
    SheetWriter(lxw_workbook *book, lxw_worksheet *sheet, const QString &path)
        : m_sheet(sheet), m_path(path)
    {
        m_bold = workbook_add_format(book);
        format_set_bold(m_bold);
        m_integer = workbook_add_format(book);
        format_set_num_format(m_integer, "0");
        m_date = workbook_add_format(book);
        format_set_num_format(m_date, "yyyy-mm-dd");
        m_dateTime = workbook_add_format(book);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
        m_boldInteger = workbook_add_format(book);
        format_set_bold(m_boldInteger);
        format_set_num_format(m_boldInteger, "0");
        m_boldDate = workbook_add_format(book);
        format_set_bold(m_boldDate);
        format_set_num_format(m_boldDate, "yyyy-mm-dd");
        m_boldDateTime = workbook_add_format(book);
        format_set_bold(m_boldDateTime);
        format_set_num_format(m_boldDateTime, "yyyy-mm-dd hh:mm:ss");
    }

    // False when goOn stopped it.
    bool write(const ExportSheet &data, const std::function<bool()> &goOn, std::atomic<qint64> *rowsWritten)
    {
        const int columnCount = int(data.columns.size());
        m_widths.assign(columnCount, 0);
        // Group rows stand above their members, as in the grid.
        worksheet_outline_settings(m_sheet, LXW_TRUE, LXW_FALSE, LXW_FALSE, LXW_FALSE);
        // A heading may run over the empty cells beside it, so it does not
        // widen its column.
        const int headings = int(data.headings.size());
        for (int h = 0; h < headings; ++h) {
            const QVariantList &heading = data.headings.at(h);
            for (int c = 0; c < std::min(columnCount, int(heading.size())); ++c) {
                if (!heading.at(c).isNull())
                    check(worksheet_write_string(m_sheet, lxw_row_t(h), lxw_col_t(c),
                                                 cellText(heading.at(c).toString()).constData(), m_bold),
                          m_path);
            }
        }
        for (int c = 0; c < columnCount; ++c) {
            const QString &caption = data.columns.at(c).caption;
            check(worksheet_write_string(m_sheet, lxw_row_t(headings), lxw_col_t(c), cellText(caption).constData(), m_bold),
                  m_path);
            // Bold is a little wider.
            m_widths[c] = textWidth(caption) * 1.1;
        }
        worksheet_freeze_panes(m_sheet, lxw_row_t(headings + 1), 0);

        for (int r = 0; r < data.rows.size(); ++r) {
            if (r % rowsPerCheck == 0) {
                if (rowsWritten)
                    *rowsWritten = r;
                if (goOn && !goOn())
                    return false;
            }
            const ExportRow &row = data.rows.at(r);
            m_emphasised = row.emphasised;
            const lxw_row_t sheetRow = lxw_row_t(headings + r + 1);
            const int level = std::clamp(row.outlineLevel, 0, XlsxExport::maxOutlineLevel);
            if (level > 0) {
                lxw_row_col_options options{};
                options.level = uint8_t(level);
                check(worksheet_set_row_opt(m_sheet, sheetRow, LXW_DEF_ROW_HEIGHT, nullptr, &options), m_path);
            }
            const int cells = std::min(columnCount, int(row.values.size()));
            for (int c = 0; c < cells; ++c)
                writeCell(sheetRow, c, data.columns.at(c).kind, row.values.at(c));
        }

        for (int c = 0; c < columnCount; ++c) {
            const double width = std::clamp(m_widths[c] + widthPadding, minColumnWidth, maxColumnWidth);
            check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr), m_path);
        }
        if (rowsWritten)
            *rowsWritten = data.rows.size();
        return true;
    }

private:
    void writeCell(lxw_row_t row, int column, ExportKind kind, const QVariant &value)
    {
        if (value.isNull())
            return;
        const lxw_col_t col = lxw_col_t(column);
        switch (kind) {
        case ExportKind::Integer:
        case ExportKind::Float: {
            if (const std::optional<QString> digits = longWholeNumber(value)) {
                writeText(row, column, *digits);
                return;
            }
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (ok && std::isfinite(number)) {
                lxw_format *format = kind == ExportKind::Integer ? (m_emphasised ? m_boldInteger : m_integer)
                                                                 : (m_emphasised ? m_bold : nullptr);
                check(worksheet_write_number(m_sheet, row, col, number, format), m_path);
                widen(column, numberWidth(number));
                return;
            }
            break;
        }
        case ExportKind::Date:
        case ExportKind::DateTime: {
            const QDateTime dt = dateTimeOf(value);
            if (!dt.isValid())
                break;
            const bool dateOnly = kind == ExportKind::Date;
            // Each part of a local time is a conversion of its own.
            const QDate date = dt.date();
            // Excel's dates begin in 1900; earlier ones go as text in the
            // date format.
            if (date.year() < 1900 || date.year() > 9999) {
                writeText(row, column, dt.toString(dateOnly ? QStringLiteral("yyyy-MM-dd")
                                                            : QStringLiteral("yyyy-MM-dd hh:mm:ss")));
                return;
            }
            const QTime time = dateOnly ? QTime(0, 0) : dt.time();
            lxw_datetime cell{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                              time.second() + time.msec() / 1000.0};
            lxw_format *format = dateOnly ? (m_emphasised ? m_boldDate : m_date)
                                          : (m_emphasised ? m_boldDateTime : m_dateTime);
            check(worksheet_write_datetime(m_sheet, row, col, &cell, format), m_path);
            widen(column, dateOnly ? 10 : 19);
            return;
        }
        case ExportKind::Text:
            break;
        }
        writeText(row, column, value.toString());
    }

    // Stores a string even where the text looks like a number or a formula. The width is taken
    // from the uncut text; write() limits it later.
    void writeText(lxw_row_t row, int column, const QString &text)
    {
        check(worksheet_write_string(m_sheet, row, lxw_col_t(column), cellText(text).constData(),
                                     m_emphasised ? m_bold : nullptr),
              m_path);
        widen(column, textWidth(text));
    }

    void widen(int column, double width) { m_widths[column] = std::max(m_widths[column], width); }

    lxw_worksheet *m_sheet;
    // A reference to the caller's path, which must outlive the writer.
    const QString &m_path;
    lxw_format *m_bold;
    lxw_format *m_integer;
    lxw_format *m_date;
    lxw_format *m_dateTime;
    lxw_format *m_boldInteger;
    lxw_format *m_boldDate;
    lxw_format *m_boldDateTime;
    bool m_emphasised = false;
    // The widest content so far by column, without padding; write() gives it one entry a column
    // before a cell is written.
    std::vector<double> m_widths;
};

} // namespace

bool XlsxExport::write(const QString &path, const ExportSheet &sheet, const std::function<bool()> &goOn,
                       std::atomic<qint64> *rowsWritten)
{
    if (!holdsRows(sheet.rows.size() + sheet.headings.size()))
        refuse(path, QStringLiteral("%1 rows are more than a worksheet holds (%2)")
                         .arg(sheet.rows.size() + sheet.headings.size())
                         .arg(maxRows));
    if (sheet.columns.size() > maxColumns)
        refuse(path,
               QStringLiteral("%1 columns are more than a worksheet holds (%2)").arg(sheet.columns.size()).arg(maxColumns));

    // The workbook is written beside the target and renamed onto it only
    // when complete, so a failure leaves no half-written file behind.
    QTemporaryFile part(QFileInfo(path).absolutePath() + QStringLiteral("/.export-XXXXXX.xlsx"));
    if (!part.open())
        refuse(path, part.errorString());
    const QString partName = part.fileName();
    part.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    part.close();

    // Constant memory: each row goes to disk once the next begins, so a grid
    // of a million rows does not need a second copy of itself in memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray fileName = QFile::encodeName(partName);
    lxw_workbook *book = workbook_new_opt(fileName.constData(), &options);
    if (!book)
        refuse(path, QStringLiteral("the workbook could not be made"));
    bool closed = false;
    const auto closeOnFailure = qScopeGuard([&] {
        if (!closed)
            workbook_close(book);
    });

    const QByteArray name = sheetName(sheet.title).toUtf8();
    lxw_worksheet *worksheet = workbook_add_worksheet(book, name.constData());
    if (!worksheet)
        refuse(path, QStringLiteral("the worksheet could not be made"));
    const QByteArray title = sheet.title.toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char *>(title.constData());
    check(workbook_set_properties(book, &properties), path);

    // Stopped, the workbook is dropped unwritten, which closing it would
    // not be: closing packs the rows so far, seconds for a large sheet. The
    // part is removed with its guard.
    if (!SheetWriter(book, worksheet, path).write(sheet, goOn, rowsWritten)) {
        closed = true;
        // Freeing leaves the rows' temporary file open, and its disk space
        // taken, until the program ends.
        if (worksheet->optimize_tmpfile) {
            std::fclose(worksheet->optimize_tmpfile);
            worksheet->optimize_tmpfile = nullptr;
        }
        lxw_workbook_free(book);
        return false;
    }

    closed = true;
    check(workbook_close(book), path);
    try {
        moveFileReplacing(partName, path);
    } catch (const Exception &e) {
        refuse(path, e.message());
    }
    part.setAutoRemove(false);
    return true;
}

} // namespace vrn::common

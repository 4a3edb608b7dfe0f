#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

namespace vrn::common {

struct ExportSheet;

// Writes sheets as .xlsx workbooks of one worksheet named after the sheet's
// title: the headings and the captions in bold rows that stay in view, then
// the rows with their outline levels, emphasised ones in bold. Integer and
// float columns hold numbers, except whole numbers of more than 15 digits,
// which a number cell would round and so go as text; date
// and date and time columns Excel dates with a date format, text columns
// strings; a value that its column's kind cannot hold is written as text.
// Column widths follow the widest text of a column.
class XlsxExport
{
public:
    // The most rows below the caption row that a worksheet holds, headings
    // included.
    static constexpr int maxRows = 1048575;
    // The deepest outline level a worksheet shows.
    static constexpr int maxOutlineLevel = 7;

    // Whether a worksheet holds that many rows below the caption row; asked
    // before a sheet is built, since a grid's rows are known beforehand.
    static bool holdsRows(qsizetype rows) { return rows <= maxRows; }

    // Replaces the file at path as one step; a failure raises vrn::Exception
    // naming the path and leaves no new file there. goOn, when given, is
    // asked every few hundred rows, and rowsWritten counts them; both may be
    // used from another thread than the writing one. False when goOn stopped
    // the writing: the file at path is then left as it was.
    static bool write(const QString &path, const ExportSheet &sheet, const std::function<bool()> &goOn = {},
                      std::atomic<qint64> *rowsWritten = nullptr);
};

} // namespace vrn::common

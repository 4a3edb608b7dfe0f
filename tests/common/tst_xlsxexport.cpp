/*
 * Writes sheets of known contents with XlsxExport and checks what arrives, mostly through a Python
 * process that reads the workbook and prints it as JSON. initTestCase writes the grouped sheet
 * once, and the slots on captions, cells, levels and widths share the parsed result in m_book; the
 * other slots write files of their own. Failed and stopped writes are judged by the folder, which
 * must look as it did before. One slot runs the writing on a second thread through LocalWork, with
 * a fake main window that cancels it.
 */
#include "ExportSheet.h"
#include "FakeMainWindow.h"
#include "LocalWork.h"
#include "XlsxExport.h"

#include <Exception.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

using vrn::common::ExportColumn;
using vrn::common::ExportKind;
using vrn::common::ExportRow;
using vrn::common::ExportSheet;
using vrn::common::LocalWork;
using vrn::common::XlsxExport;

namespace {

QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    // Empty means that nothing was thrown. The caller looks for a fixed beginning of the message,
    // so an unexpected success fails there.
    return QString();
}

// The workbook as the independent reader sees it; {"error": ...} when it
// could not be read.
QJsonObject readBack(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral(VRN_PYTHON3), {QStringLiteral(VRN_XLSX_DUMP), path});
    // The bound of 60 seconds keeps a hanging reader from blocking the run. Not started, too slow,
    // crashed and a nonzero exit code all end up as the same "error" entry.
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return {{QLatin1String("error"), reader.errorString() + u'\n' + QString::fromUtf8(reader.readAllStandardError())}};
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

ExportSheet numberSheet(int rows)
{
    ExportSheet sheet;
    sheet.columns = {{QStringLiteral("A"), ExportKind::Integer}};
    // All rows are alike, the number 1 at level 0, because the slots that use this sheet care only
    // about the row count.
    sheet.rows.resize(rows, ExportRow{{1}, 0});
    return sheet;
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: here that
// has to be the test slot itself.
#define VERIFY_READ(book) QVERIFY2(!(book).contains(QLatin1String("error")), qPrintable((book).value(QLatin1String("error")).toString()))

// A grid grouped by category, then by item.
ExportSheet groupedSheet()
{
    ExportSheet sheet;
    sheet.title = QStringLiteral("일별 매출");
    sheet.columns = {{QStringLiteral("품목"), ExportKind::Text},
                     {QStringLiteral("Qty"), ExportKind::Integer},
                     {QStringLiteral("Price"), ExportKind::Float},
                     {QStringLiteral("Sold on"), ExportKind::Date},
                     {QStringLiteral("Changed"), ExportKind::DateTime},
                     {QStringLiteral("Code"), ExportKind::Text}};
    const QDateTime changed(QDate(2024, 5, 1), QTime(9, 30, 15));
    // Each row is its cells followed by its outline level. The first has fewer cells than there
    // are columns. The second fits its columns, and the later ones put values of another kind in
    // them, such as a date with a time in the date column, ISO text in the date and time column
    // and plain words where a number belongs.
    sheet.rows = {
        {{QStringLiteral("유제품 (2)")}, 0},
        {{QStringLiteral("우유 1L"), 3, 2.5, QDate(2024, 5, 1), changed, QStringLiteral("00123")}, 1},
        {{QStringLiteral("=1+1"), qint64(1) << 40, -0.125, changed, QStringLiteral("2024-05-02T18:05:00"),
          QStringLiteral("1,5")},
         2},
        {{QStringLiteral("빵"), QStringLiteral("n/a"), QVariant(), QStringLiteral("someday"), QDate(1850, 1, 1),
          QString()},
         9},
        {{QStringLiteral("line one\nline two\ttab"), 0, 1e15, QVariant(), QVariant(), 42}, 0},
    };
    return sheet;
}

} // namespace

class TestXlsxExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void captionsBoldAndKeptInView();
    void cells_data();
    void cells();
    void outlineLevels();
    void columnWidthsFollowTheContents();
    void sheetName_data();
    void sheetName();
    void replacesAnExistingFile();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void stoppedLeavesTheOldFile();
    void writtenAsideWithProgressAndCancel();
    void longWholeNumbersStayExact_data();
    void longWholeNumbersStayExact();

private:
    QTemporaryDir m_folder;
    QJsonObject m_book;
};

void TestXlsxExport::initTestCase()
{
    // A failure in this slot makes Qt Test skip the others, which would have no workbook to look
    // at.
    QVERIFY(m_folder.isValid());
    const QString path = m_folder.filePath(QStringLiteral("grouped.xlsx"));
    XlsxExport::write(path, groupedSheet());
    m_book = readBack(path);
    VERIFY_READ(m_book);
}

void TestXlsxExport::captionsBoldAndKeptInView()
{
    const QJsonArray header = m_book.value(QLatin1String("rows")).toArray().at(0).toArray();
    QStringList captions;
    for (const QJsonValue &cell : header) {
        QCOMPARE(cell[QLatin1String("type")].toString(), QStringLiteral("string"));
        QVERIFY(cell[QLatin1String("bold")].toBool());
        captions.append(cell[QLatin1String("value")].toString());
    }
    QCOMPARE(captions, (QStringList{"품목", "Qty", "Price", "Sold on", "Changed", "Code"}));
    // A2 is the first cell that scrolls, so exactly the caption row stays in view.
    QCOMPARE(m_book.value(QLatin1String("freeze")).toString(), QStringLiteral("A2"));
    QCOMPARE(m_book.value(QLatin1String("title")).toString(), QStringLiteral("일별 매출"));
    // Row 2 is the first item row; it shows that bold is limited to the captions and does not run
    // down the column.
    QVERIFY(!m_book.value(QLatin1String("rows")).toArray().at(2).toArray().at(0)[QLatin1String("bold")].toBool());
}

void TestXlsxExport::cells_data()
{
    // Row numbers include the caption row, so the sheet's first row is row 1 here.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("group row text") << 1 << 0 << "string" << QVariant("유제품 (2)");
    QTest::newRow("group row, no more cells") << 1 << 1 << "empty" << QVariant();
    QTest::newRow("Hangul text") << 2 << 0 << "string" << QVariant("우유 1L");
    QTest::newRow("integer") << 2 << 1 << "number" << QVariant(3);
    QTest::newRow("float") << 2 << 2 << "number" << QVariant(2.5);
    QTest::newRow("date") << 2 << 3 << "date" << QVariant("2024-05-01T00:00:00.000");
    QTest::newRow("date and time") << 2 << 4 << "date" << QVariant("2024-05-01T09:30:15.000");
    QTest::newRow("digits in a text column stay text") << 2 << 5 << "string" << QVariant("00123");
    QTest::newRow("formula-like text stays text") << 3 << 0 << "string" << QVariant("=1+1");
    // 2^40 is 1099511627776, too large for 32 bits but exact as a double, so the comparison loses
    // nothing.
    QTest::newRow("large integer") << 3 << 1 << "number" << QVariant(double(qint64(1) << 40));
    QTest::newRow("negative fraction") << 3 << 2 << "number" << QVariant(-0.125);
    // The source value is 09:30:15 on that day; in a date column it is cut to midnight.
    QTest::newRow("date column drops the time") << 3 << 3 << "date" << QVariant("2024-05-01T00:00:00.000");
    QTest::newRow("date and time from ISO text") << 3 << 4 << "date" << QVariant("2024-05-02T18:05:00.000");
    QTest::newRow("comma text") << 3 << 5 << "string" << QVariant("1,5");
    QTest::newRow("not a number in a number column") << 4 << 1 << "string" << QVariant("n/a");
    QTest::newRow("missing value") << 4 << 2 << "empty" << QVariant();
    QTest::newRow("not a date in a date column") << 4 << 3 << "string" << QVariant("someday");
    // Excel's calendar starts in 1900. An earlier date goes out as text in the form of the date
    // and time column, here with midnight as its time.
    QTest::newRow("before Excel's dates") << 4 << 4 << "string" << QVariant("1850-01-01 00:00:00");
    QTest::newRow("empty text") << 4 << 5 << "empty" << QVariant();
    QTest::newRow("line break and tab") << 5 << 0 << "string" << QVariant("line one\nline two\ttab");
    QTest::newRow("zero") << 5 << 1 << "number" << QVariant(0);
    QTest::newRow("1e15") << 5 << 2 << "number" << QVariant(1e15);
    QTest::newRow("number in a text column") << 5 << 5 << "string" << QVariant("42");
}

void TestXlsxExport::cells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, type);
    QFETCH(QVariant, value);

    const QJsonArray rows = m_book.value(QLatin1String("rows")).toArray();
    // The caption row and the five rows of the grouped sheet.
    QCOMPARE(rows.size(), 6);
    const QJsonObject cell = rows.at(row).toArray().at(column).toObject();
    QCOMPARE(cell.value(QLatin1String("type")).toString(), type);
    if (type == QLatin1String("number"))
        QCOMPARE(cell.value(QLatin1String("value")).toDouble(), value.toDouble());
    else if (type != QLatin1String("empty"))
        QCOMPARE(cell.value(QLatin1String("value")).toString(), value.toString());
    // Both columns hold dates as numbers underneath, and only the cell format decides whether the
    // time is shown. Column 3 is the date column, and the other date cells are in column 4.
    if (type == QLatin1String("date")) {
        const QString format = cell.value(QLatin1String("format")).toString();
        QCOMPARE(format, column == 3 ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    }
}

void TestXlsxExport::outlineLevels()
{
    // The caption row, then the rows' own levels; 9 is past the deepest.
    QCOMPARE(m_book.value(QLatin1String("levels")).toArray(), (QJsonArray{0, 0, 1, 2, 7, 0}));
}

void TestXlsxExport::columnWidthsFollowTheContents()
{
    const QJsonArray widths = m_book.value(QLatin1String("widths")).toArray();
    QCOMPARE(widths.size(), 6);
    const auto width = [&](int column) { return widths.at(column).toDouble(); };
    // "line one" and "line two\ttab" are 8 and 12 wide, the Hangul group
    // caption 10 (wide characters count twice): the longest line decides.
    QVERIFY2(width(0) >= 12 && width(0) < 18, qPrintable(QString::number(width(0))));
    // A date and time is wider than a date, a date wider than short codes.
    QVERIFY2(width(4) > width(3), qPrintable(QStringLiteral("%1 %2").arg(width(4)).arg(width(3))));
    // The longest text in the code column is "00123", five characters.
    QVERIFY2(width(3) > width(5), qPrintable(QStringLiteral("%1 %2").arg(width(3)).arg(width(5))));
    // A date such as 2024-05-01 takes ten characters.
    QVERIFY2(width(3) >= 10, qPrintable(QString::number(width(3))));
    // The 13 digits of 2^40.
    QVERIFY2(width(1) >= 13, qPrintable(QString::number(width(1))));
}

void TestXlsxExport::sheetName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << "Sales" << "Sales";
    // Each refused character turns into one underscore, so the length stays the same: "B?\C"
    // becomes "B__C".
    QTest::newRow("characters Excel refuses") << "매출/반품 [일별]: A*B?\\C" << "매출_반품 _일별__ A_B__C";
    // Excel allows 31 characters in a sheet name; the remaining nine are cut off.
    QTest::newRow("too long") << QString(40, u'가') << QString(31, u'가');
    // An apostrophe may not stand at either end of a sheet name, so both are dropped.
    QTest::newRow("quotes at the ends") << "'Q1'" << "Q1";
    QTest::newRow("empty") << "" << "Sheet1";
}

void TestXlsxExport::sheetName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);

    ExportSheet sheet;
    sheet.title = title;
    sheet.columns = {{QStringLiteral("A"), ExportKind::Text}};
    sheet.rows = {{{QStringLiteral("a")}, 0}};
    const QString path = m_folder.filePath(QStringLiteral("named.xlsx"));
    XlsxExport::write(path, sheet);
    const QJsonObject book = readBack(path);
    VERIFY_READ(book);
    // Comparing the whole list also shows that the workbook has no second sheet.
    QCOMPARE(book.value(QLatin1String("sheets")).toArray(), QJsonArray{name});
}

void TestXlsxExport::replacesAnExistingFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Not a workbook at all, so the test passes only if the old contents are replaced as a whole.
    old.write("an older export");
    old.close();

    XlsxExport::write(path, groupedSheet());
    const QJsonObject book = readBack(path);
    VERIFY_READ(book);
    QCOMPARE(book.value(QLatin1String("rows")).toArray().size(), 6);
    // Hidden files are listed too, so that a temporary file left behind under a dotted name would
    // be found.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.xlsx"});
}

void TestXlsxExport::failureLeavesNoFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing folder") << "missing/export.xlsx" << 1 << "";
    QTest::newRow("a folder in the way") << "folder.xlsx" << 1 << "";
    // A worksheet has 1048576 rows and the captions take one, which leaves 1048575 for data. One
    // row more has to be refused.
    QTest::newRow("more rows than a sheet holds")
        << "export.xlsx" << XlsxExport::maxRows + 1 << "1048576 rows are more than a worksheet holds (1048575)";
}

void TestXlsxExport::failureLeavesNoFile()
{
    QFETCH(QString, target);
    QFETCH(int, rows);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.xlsx")));
    // Taken after the folder was made, so "folder.xlsx" belongs to the expected state.
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ExportSheet sheet;
    sheet.columns = {{QStringLiteral("A"), ExportKind::Integer}};
    sheet.rows.resize(rows, ExportRow{{1}, 0});
    const QString path = folder.filePath(target);

    const QString error = errorOf([&] { XlsxExport::write(path, sheet); });
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write the file '%1': ").arg(path)), qPrintable(error));
    // An empty reason means that only the beginning of the message is checked, since the rest is
    // not fixed by the test.
    if (!reason.isEmpty())
        QVERIFY2(error.endsWith(reason), qPrintable(error));
    // Asks for a file and not for mere existence, because in one case a folder has that name and
    // must still be there.
    QVERIFY(!QFileInfo(path).isFile());
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestXlsxExport::stoppedLeavesTheOldFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older export");
    old.close();

    // The rows written so far wait in a temporary file, which goes too.
    const auto openFiles = [] {
        // On Linux this directory has one entry for each open descriptor of the process. Listing
        // it opens one as well, but that adds the same to both counts.
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    };
    const qsizetype filesBefore = openFiles();
    int asked = 0;
    std::atomic<qint64> written = 0;
    // The callback agrees twice and refuses the third time. Being stopped is reported by a false
    // return and not by an exception.
    QVERIFY(!XlsxExport::write(path, numberSheet(5000), [&asked] { return ++asked < 3; }, &written));
    QCOMPARE(openFiles(), filesBefore);
    // After the refusal the callback is not asked again.
    QCOMPARE(asked, 3);
    QVERIFY(written > 0);
    // Together with the check above this shows that the callback is asked between rows, not just
    // before the first or after the last.
    QVERIFY(written < 5000);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("an older export"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.xlsx"});

    QVERIFY(XlsxExport::write(path, numberSheet(5000), [] { return true; }, &written));
    // The counter still held the number from the stopped run, so an exact 5000 shows that write
    // starts it afresh.
    QCOMPARE(written.load(), 5000);
    // The 5000 rows and the caption row.
    QCOMPARE(readBack(path).value(QLatin1String("rows")).toArray().size(), 5001);
}

// The writing runs on a thread of its own while the working window shows its
// progress; the window's Cancel ends it and no file is left.
void TestXlsxExport::writtenAsideWithProgressAndCancel()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.xlsx"));
    const ExportSheet sheet = numberSheet(20000);
    FakeMainWindow main;
    main.cancelOnceMoved = true;
    // Starts as true, so the check at the end passes only if write has run and returned false.
    bool written = true;
    {
        // The inner block ends the LocalWork object before the last checks: inside it the progress
        // is still below 100, and the final 100 is expected once the object is gone.
        LocalWork work;
        std::atomic<qint64> rows = 0;
        const std::thread::id uiThread = std::this_thread::get_id();
        bool aside = false;
        work.runAside(
            [&](const std::function<bool()> &goOn) {
                aside = std::this_thread::get_id() != uiThread;
                // Held at the first check past the start until the user
                // interface thread has taken the Cancel.
                written = XlsxExport::write(path, sheet, [&] {
                    // Checks made before a row is written pass straight through, so the writing
                    // gets under way. After that the thread stays here until goOn refuses, because
                    // a fast disk could otherwise finish all 20000 rows before Cancel was handled.
                    // The deadline ends the wait if no Cancel comes.
                    if (rows > 0) {
                        QDeadlineTimer deadline(10000);
                        while (goOn() && !deadline.hasExpired())
                            std::this_thread::yield();
                    }
                    return goOn();
                }, &rows);
            },
            [&rows] { return rows.load(); }, sheet.rows.size());
        // aside and written are plain variables set on the other thread. Reading them here relies
        // on runAside not returning before the writing has ended.
        QVERIFY(aside);
        QVERIFY(work.cancelled());
        QVERIFY(!main.progress.isEmpty());
        QCOMPARE(main.progress.constFirst(), 0);
        QVERIFY(main.progress.constLast() > 0);
        QVERIFY(main.progress.constLast() < 100);
    }
    QVERIFY(!written);
    QCOMPARE(main.progress.constLast(), 100);
    // There was no file before, so after the Cancel the folder has to be empty, hidden files
    // included.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestXlsxExport::longWholeNumbersStayExact_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("written");
    // The first whole number a double cannot hold; as a number cell it would come back as
    // 9007199254740992.
    QTest::newRow("2^53 + 1") << QVariant(qint64(9007199254740993)) << "string" << "9007199254740993";
    QTest::newRow("19 digits") << QVariant(qint64(1234567890123456789)) << "string" << "1234567890123456789";
    // This value would still be exact as a double. It becomes text because the limit is 15 digits,
    // and the minus sign is not counted as one.
    QTest::newRow("negative, 16 digits") << QVariant(qint64(-1234567890123456)) << "string" << "-1234567890123456";
    // The largest quint64. It does not fit a signed 64-bit integer, where it would turn into -1.
    QTest::newRow("unsigned, 20 digits") << QVariant(quint64(18446744073709551615ULL)) << "string"
                                         << "18446744073709551615";
    // Text that reads as a whole number follows the same rule, with the spaces around it removed.
    QTest::newRow("16 digits as text") << QVariant(QStringLiteral(" 1234567890123456 ")) << "string"
                                       << "1234567890123456";
    // The largest number of 15 digits, so the last one that is kept as a number.
    QTest::newRow("15 digits stay a number") << QVariant(qint64(999999999999999)) << "number" << "999999999999999";
}

// Whole numbers past the 15 digits a number cell keeps would be rounded:
// they go as their exact digits.
void TestXlsxExport::longWholeNumbersStayExact()
{
    QFETCH(QVariant, value);
    QFETCH(QString, type);
    QFETCH(QString, written);

    // The rule depends on the value and not on the column, so both numeric kinds have to give the
    // same cell.
    for (const ExportKind kind : {ExportKind::Integer, ExportKind::Float}) {
        ExportSheet sheet;
        sheet.columns = {{QStringLiteral("A"), kind}};
        sheet.rows = {ExportRow{{value}, 0}};
        const QString path = m_folder.filePath(QStringLiteral("long.xlsx"));
        XlsxExport::write(path, sheet);
        const QJsonObject book = readBack(path);
        VERIFY_READ(book);
        const QJsonObject cell = book.value(QLatin1String("rows")).toArray().at(1).toArray().at(0).toObject();
        QCOMPARE(cell.value(QLatin1String("type")).toString(), type);
        // Goes through qint64 because QString::number would print a double of this size with an
        // exponent and only six digits.
        if (type == QLatin1String("number"))
            QCOMPARE(QString::number(qint64(cell.value(QLatin1String("value")).toDouble())), written);
        else
            QCOMPARE(cell.value(QLatin1String("value")).toString(), written);
    }
}

// Needs no display: this variant creates a QCoreApplication, which is enough for the event
// handling used here.
QTEST_GUILESS_MAIN(TestXlsxExport)
#include "tst_xlsxexport.moc"

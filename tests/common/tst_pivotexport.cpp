/*
 * Takes a pivot all the way into an .xlsx file: a small dataset feeds a grid, the grid becomes a
 * sheet, the sheet is written to a temporary folder and a Python process reads it back as JSON.
 * initTestCase does this once and leaves the sheet and the parsed workbook in members; the later
 * slots only read them. The expected positions in cells_data follow from the three sales rows and
 * from the order in which the fields are added to the grid, so a change to either has to be
 * carried over there.
 */
#include "PivotExport.h"
#include "XlsxExport.h"

#include <DataSet.h>
#include <PivotGrid.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using vrn::common::ExportKind;
using vrn::common::ExportSheet;
using vrn::common::XlsxExport;

namespace {

// The workbook as the independent reader sees it; {"error": ...} when it
// could not be read.
QJsonObject readBack(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral(VRN_PYTHON3), {QStringLiteral(VRN_XLSX_DUMP), path});
    // waitForFinished comes first because exit status and code mean something only once the
    // process has ended. The script's own error output is added, since errorString knows nothing
    // of a Python exception.
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return {{QLatin1String("error"), reader.errorString() + u'\n' + QString::fromUtf8(reader.readAllStandardError())}};
    // Output that is not a JSON object parses to an empty object without an "error" key, so it
    // shows only in the later comparisons.
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace

// A pivot of sales by shop down and month across, the amount summed and the
// price averaged, written and read back.
class TestPivotExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    // Shop A sells once in each month. Shop B sells only in January and without a price, which
    // gives both kinds of gap: an average over nothing but missing values, and a February cell
    // that no row falls in.
    vrn::DataSet m_sales{{{QStringLiteral("SHOP"), vrn::FieldType::String},
                          {QStringLiteral("SALEDT"), vrn::FieldType::DateTime},
                          {QStringLiteral("AMOUNT"), vrn::FieldType::Integer},
                          {QStringLiteral("PRICE"), vrn::FieldType::Float}},
                         {{QStringLiteral("A"), QDateTime(QDate(2024, 1, 9), QTime(8, 0)), 10, 1.5},
                          {QStringLiteral("A"), QDateTime(QDate(2024, 2, 9), QTime(8, 0)), 20, 2.0},
                          {QStringLiteral("B"), QDateTime(QDate(2024, 1, 3), QTime(8, 0)), 5, QVariant()}}};
    ExportSheet m_sheet;
    QJsonObject m_book;

    // Both indexes count from 0 and include the two heading rows. An index past the end yields an
    // empty object, whose type is "" and not "empty", so a wrong position fails the comparison.
    QJsonObject cellAt(int row, int column) const
    {
        return m_book.value(QLatin1String("rows")).toArray().at(row).toArray().at(column).toObject();
    }

private slots:
    void initTestCase()
    {
        vrn::PivotGrid grid;
        grid.setDataSet(&m_sales);
        grid.addRowField(QStringLiteral("SHOP"));
        grid.addColumnField(QStringLiteral("SALEDT"), vrn::PivotInterval::Month);
        grid.addDataField(QStringLiteral("AMOUNT"));
        grid.addDataField(QStringLiteral("PRICE"), vrn::PivotAggregate::Average);
        // The columns come out as the shop at 0, January at 1 and 2, February at 3 and 4, and the
        // grand total at 5 and 6, with the sum before the average in each pair.
        m_sheet = vrn::common::sheetOfPivot(grid, QStringLiteral("매출 요약"));
        // The export's row limit is checked before the sheet is built.
        QCOMPARE(vrn::common::sheetRowCountOfPivot(grid), m_sheet.rows.size() + m_sheet.headings.size());
        const QString path = m_folder.filePath(QStringLiteral("pivot.xlsx"));
        XlsxExport::write(path, m_sheet);
        m_book = readBack(path);
        QVERIFY2(!m_book.contains(QLatin1String("error")), qPrintable(m_book.value(QLatin1String("error")).toString()));
    }

    void headersStayInView()
    {
        // A3 is the first cell that scrolls: the two heading rows above it stay, and no column is
        // held.
        QCOMPARE(m_book.value(QLatin1String("freeze")).toString(), QStringLiteral("A3"));
        QCOMPARE(m_book.value(QLatin1String("rows")).toArray().size(), 5);
        QCOMPARE(m_sheet.columns.at(0).kind, ExportKind::Text);
        QCOMPARE(m_sheet.columns.at(1).kind, ExportKind::Integer);
        QCOMPARE(m_sheet.columns.at(2).kind, ExportKind::Float);
    }

    void cells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("bold");

        QTest::newRow("corner above the captions") << 0 << 0 << "empty" << QVariant() << false;
        QTest::newRow("month heading") << 0 << 1 << "string" << QVariant("2024-01") << true;
        QTest::newRow("a heading over two columns is written once") << 0 << 2 << "empty" << QVariant() << false;
        QTest::newRow("grand total heading") << 0 << 5 << "string" << QVariant("Grand Total") << true;
        QTest::newRow("row field caption") << 1 << 0 << "string" << QVariant("SHOP") << true;
        QTest::newRow("data field caption") << 1 << 2 << "string" << QVariant("Average of PRICE") << true;
        QTest::newRow("row header") << 2 << 0 << "string" << QVariant("A") << false;
        QTest::newRow("sum as a number") << 2 << 1 << "number" << QVariant(10) << false;
        // (1.5 + 2.0) / 2, taken over the sales of shop A in both months.
        QTest::newRow("average as a number") << 2 << 6 << "number" << QVariant(1.75) << false;
        QTest::newRow("average of only missing values") << 3 << 2 << "empty" << QVariant() << false;
        QTest::newRow("cell no row falls in") << 3 << 3 << "empty" << QVariant() << false;
        QTest::newRow("row total") << 3 << 5 << "number" << QVariant(5) << false;
        QTest::newRow("grand total row") << 4 << 0 << "string" << QVariant("Grand Total") << true;
        QTest::newRow("grand total number in bold") << 4 << 5 << "number" << QVariant(35) << true;
        // January holds the price 1.5 and a missing one. The missing price is left out; counted as
        // zero it would give 0.75.
        QTest::newRow("grand total average") << 4 << 2 << "number" << QVariant(1.5) << true;
    }

    void cells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QFETCH(bool, bold);
        const QJsonObject cell = cellAt(row, column);
        QCOMPARE(cell.value(QLatin1String("type")).toString(), type);
        if (type == u"number")
            QCOMPARE(cell.value(QLatin1String("value")).toDouble(), value.toDouble());
        else if (type == u"string")
            QCOMPARE(cell.value(QLatin1String("value")).toString(), value.toString());
        // For an empty cell only the type is compared, so the bold flag in those data rows has no
        // effect.
        if (type != u"empty")
            QCOMPARE(cell.value(QLatin1String("bold")).toBool(), bold);
    }

    void integerSumsKeepTheirFormat()
    {
        QCOMPARE(cellAt(2, 1).value(QLatin1String("format")).toString(), QStringLiteral("0"));
        QCOMPARE(cellAt(4, 1).value(QLatin1String("format")).toString(), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestPivotExport)
#include "tst_pivotexport.moc"

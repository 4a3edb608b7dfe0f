/*
 * Drives the PS05165 module through its command methods and judges it by the text log that its
 * common services leave behind. Before each test row a fresh service object with a canned answer
 * is built, then the module is loaded and its form created on it. A test sets the form's widgets,
 * invokes commands by name and compares the log entry by entry, so both the calls and their order
 * count. The services must outlive the module, since the form is given a plain pointer to them.
 */
#include "FakeCommon.h"
#include "LoadedModule.h"

#include "DataGrid.h"
#include "PivotGrid.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Records the wait, the pivot export and printing in the one log with the
// procedures.
class RecordingCommon : public FakeCommon
{
public:
    // Construction and destruction write the two entries, so whatever is logged between them ran
    // while the guard was held.
    class Wait : public IWaitGuard
    {
    public:
        explicit Wait(QStringList *log)
            : m_log(log)
        {
            m_log->append(QStringLiteral("BeginWait"));
        }
        ~Wait() override { m_log->append(QStringLiteral("EndWait")); }

    private:
        // Borrowed from the RecordingCommon that made the guard, so a guard must be gone before
        // that object is.
        QStringList *m_log;
    };

    std::unique_ptr<IWaitGuard> BeginWait() override { return std::make_unique<Wait>(&log); }
    void ExportPivotToExcel(vrn::PivotGrid *grid) override
    {
        log.append(QStringLiteral("ExportPivotToExcel ") + grid->objectName());
    }
    void PrintControl(QWidget *control, const QString &title, int option) override
    {
        log.append(QStringLiteral("PrintControl %1 %2 %3").arg(control->objectName(), title).arg(option));
    }
};

} // namespace

// The daily sales screen's commands: the row count it asks for, the wait
// around the open, and Excel and Print on the grid of the page in sight.
class TestDailySales : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RecordingCommon> m_common;
    // Declared after m_common so that it is also destroyed first if cleanup() has not run.
    std::unique_ptr<LoadedModule> m_module;
    // Owned by m_module; it dangles once the module is reset, until the next init() sets it again.
    QWidget *m_form = nullptr;

    QTabWidget *pages() const { return m_form->findChild<QTabWidget *>(QStringLiteral("PgcMain")); }

private slots:
    void init()
    {
        m_common = std::make_unique<RecordingCommon>();
        m_common->sysParams.setText(QStringLiteral("COMPCD=10\nUSERID=TESTER"));
        m_common->answers.insert(QStringLiteral("PKG_FPS05165.PROC_OPEN_BIGSALE"),
                                 {{{"ROWNO", vrn::FieldType::Integer}, {"SHOPCD"}, {"AMOUNT", vrn::FieldType::Integer}},
                                  {{1, "S001", 1500}, {2, "S002", 900}},
                                  {}});
        m_module = std::make_unique<LoadedModule>(QStringLiteral("PS05165"));
        m_form = m_module->createChild(m_common.get());
        // The title starts with a blank, yet the expected print entries have a single space before
        // it: the title has to reach PrintControl trimmed.
        m_form->setWindowTitle(QStringLiteral(" 일별 매출 현황"));
    }

    void cleanup()
    {
        // The form goes while the services it was created with still exist.
        m_module.reset();
        m_common.reset();
    }

    // "Init" opens only when the program opens on its own; the rows are
    // read while the wait lasts.
    void openAsked_data()
    {
        QTest::addColumn<bool>("autoOpen");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("log");
        const QStringList opened{"BeginWait", "Open PKG_FPS05165.PROC_OPEN_BIGSALE P_COMPCD=10,P_ROWS=100000",
                                 "EndWait"};
        QTest::newRow("on its own") << true << QString() << opened;
        QTest::newRow("by the user") << false << QString() << QStringList{};
        // The blanks and leading zeros must vanish: " 0020 " is asked for as P_ROWS=20.
        QTest::newRow("row count with blanks")
            << false << QStringLiteral(" 0020 ")
            << QStringList{"BeginWait", "Open PKG_FPS05165.PROC_OPEN_BIGSALE P_COMPCD=10,P_ROWS=20", "EndWait"};
        QTest::newRow("a million") << false << QStringLiteral("1000000")
                                   << QStringList{"BeginWait",
                                                  "Open PKG_FPS05165.PROC_OPEN_BIGSALE P_COMPCD=10,P_ROWS=1000000",
                                                  "EndWait"};
        QTest::newRow("the most") << false << QStringLiteral("10000000")
                                  << QStringList{"BeginWait",
                                                 "Open PKG_FPS05165.PROC_OPEN_BIGSALE P_COMPCD=10,P_ROWS=10000000",
                                                 "EndWait"};
        // The limit is inclusive: 10000000 still opens, while one more yields only the message,
        // with no wait begun and no procedure called.
        QTest::newRow("one row too many") << false << QStringLiteral("10000001")
                                          << QStringList{QStringLiteral("ShowMsg 3 tr(MSG_C01)")};
    }

    void openAsked()
    {
        QFETCH(bool, autoOpen);
        QFETCH(QString, rows);
        QFETCH(QStringList, log);
        m_module->executeParam(0, QStringLiteral("Init"), autoOpen);
        // Rows without a count check executeParam alone. The others pass autoOpen as false, so
        // their log holds just what the click caused.
        if (!rows.isEmpty()) {
            m_form->findChild<QLineEdit *>(QStringLiteral("EdtRows"))->setText(rows);
            QVERIFY(m_module->command("BtnOpenClick"));
        }
        QCOMPARE(m_common->log, log);
    }

    // A failed open ends the wait too.
    void failedOpenEndsTheWait()
    {
        m_common->failingProcedure = QStringLiteral("PKG_FPS05165.PROC_OPEN_BIGSALE");
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_module->command("BtnOpenClick"));
        // Being the last entry shows that the guard was released while the exception left the
        // command.
        QCOMPARE(m_common->log.constLast(), QStringLiteral("EndWait"));
    }

    void excelAndPrintTakeThePageInSight_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("Sales") << 0
                               << QStringList{"ExportGridToExcel GridMain 0 0", "PrintControl GridMain 일별 매출 현황 1"};
        QTest::newRow("Summary") << 1
                                 << QStringList{"ExportPivotToExcel PvtSummary",
                                                "PrintControl PvtSummary 일별 매출 현황 1"};
    }

    void excelAndPrintTakeThePageInSight()
    {
        QFETCH(int, page);
        QFETCH(QStringList, log);
        QVERIFY(m_module->command("BtnOpenClick"));
        // Drops the entries of the open, leaving only the export and the print to compare.
        m_common->log.clear();
        pages()->setCurrentIndex(page);
        QVERIFY(m_module->command("BtnExcelClick"));
        QVERIFY(m_module->command("BtnPrintClick"));
        QCOMPARE(m_common->log, log);
    }
};

// Supplies a main() with the QApplication that the module's widgets need.
QTEST_MAIN(TestDailySales)
#include "tst_dailysales.moc"

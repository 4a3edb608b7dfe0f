/*
 * Plants rows as the reply to a sales query, sends the screen its open command and compares the
 * pivot's clipboard text, line by line, with literal results. init builds a new fake shell and
 * loads the module before a test; cleanup drops both. The planted reply has to be in place before
 * the command, because opening is what reads it.
 */
#include "FakeCommon.h"
#include "LoadedModule.h"

#include "PivotGrid.h"

#include <QMimeData>
#include <QTabWidget>
#include <QTest>

#include <memory>

// The daily sales screen's "Summary" page: the rows the list shows, summed
// by shop and month, following each new open.
class TestSalesSummary : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeCommon> m_common;
    std::unique_ptr<LoadedModule> m_module;
    QWidget *m_form = nullptr;

    // A second call replaces the reply under the same procedure name, so the next open sees only
    // the new rows.
    void answer(const QList<vrn::DataRow> &rows)
    {
        m_common->answers.insert(QStringLiteral("PKG_FPS05165.PROC_OPEN_BIGSALE"),
                                 {{{"ROWNO", vrn::FieldType::Integer},
                                   {"SALEDT", vrn::FieldType::DateTime},
                                   {"SHOPCD"},
                                   {"AMOUNT", vrn::FieldType::Integer}},
                                  rows,
                                  {}});
    }

    // The copied mime data belongs to this function, which frees it on return. A missing pivot
    // gives an empty list, so the comparison fails instead of crashing.
    QStringList summary() const
    {
        auto *pivot = m_form->findChild<vrn::PivotGrid *>(QStringLiteral("PvtSummary"));
        if (!pivot)
            return {};
        const std::unique_ptr<QMimeData> mime(pivot->copyData());
        return mime->text().split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        m_common = std::make_unique<FakeCommon>();
        m_common->sysParams.setText(QStringLiteral("COMPCD=10\nUSERID=TESTER"));
        m_common->texts.insert(QStringLiteral("SHOPCD"), QStringLiteral("매장코드"));
        m_module = std::make_unique<LoadedModule>(QStringLiteral("PS05165"));
        m_form = m_module->createChild(m_common.get());
    }

    void cleanup()
    {
        // The module goes first because its form was created with a pointer to the fake shell.
        m_module.reset();
        m_common.reset();
    }

    void sumsByShopAndMonth()
    {
        auto *pages = m_form->findChild<QTabWidget *>(QStringLiteral("PgcMain"));
        QVERIFY(pages);
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(1), m_common->GetText(QStringLiteral("Summary")));
        QCOMPARE(pages->widget(1)->findChild<vrn::PivotGrid *>(QStringLiteral("PvtSummary")),
                 m_form->findChild<vrn::PivotGrid *>(QStringLiteral("PvtSummary")));

        // S002 has 100 in January and 30 in February, the null amount adding nothing, so its total
        // is 130. S001 has no February row, hence the empty cell between two tabs. The shops
        // arrive unsorted but are expected in code order.
        answer({{1, QStringLiteral("2026-01-03"), QStringLiteral("S002"), 100},
                {2, QStringLiteral("2026-01-20"), QStringLiteral("S001"), 50},
                {3, QStringLiteral("2026-02-01"), QStringLiteral("S002"), 30},
                {4, QStringLiteral("2026-02-11"), QStringLiteral("S002"), QVariant()}});
        QVERIFY(m_module->command("BtnOpenClick"));
        QCOMPARE(summary(), (QStringList{"매장코드\t2026-01\t2026-02\tGrand Total", "S001\t50\t\t50", "S002\t100\t30\t130",
                                         "Grand Total\t150\t30\t180"}));

        // The earlier shops and months must disappear, not add up with the new row.
        answer({{1, QStringLiteral("2026-03-03"), QStringLiteral("S003"), 7}});
        QVERIFY(m_module->command("BtnOpenClick"));
        QCOMPARE(summary(), (QStringList{"매장코드\t2026-03\tGrand Total", "S003\t7\t7", "Grand Total\t7\t7"}));
    }
};

QTEST_MAIN(TestSalesSummary)
#include "tst_salessummary.moc"

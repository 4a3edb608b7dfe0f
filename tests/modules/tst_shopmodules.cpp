/*
 * Loads the sales module PS02010 and the stock module PS05190, one at a time, against a FakeCommon
 * and checks what their commands send and show. start() builds the fake with its canned answers,
 * loads the module and runs Init; a test then fills fields with enter(), runs a command by name
 * and compares m_common->log, where messages, procedure calls and exports stand as text in the
 * order they happened. Tests with a _data slot run one body for both modules. Whatever a test
 * changes on the fake has to be set after start(), which replaces the fake.
 */
#include "FakeCommon.h"
#include "LoadedModule.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using Entries = QList<std::pair<QString, QString>>;

namespace {

// The tail expected on save and delete calls. Its values have to match USERID and USERIP in
// start(), and the texts it is added to end in a comma so that the joined list stays whole.
const QString Writer = QStringLiteral("P_UPDATEID=TESTER,P_UPDATEIP=10.0.0.7");

// A line the sales module accepts as it stands; tests spoil single fields of it through with().
// R0003 and G003 are not among the rows start() answers with, so these values cannot be mistaken
// for a listed line.
const Entries ValidSale{{"EdtSaleDt", "2024-03-05"}, {"EdtReceiptNo", "R0003"}, {"EdtGoodsCd", "G003"},
                        {"EdtQty", "2"},             {"EdtAmount", "3000"}};
// Carries a goods name, which the stock module demands and sends. ValidSale has none, because the
// sales module's PROC_SAVE gets only the goods code.
const Entries ValidStock{{"EdtGoodsCd", "G003"}, {"EdtGoodsNm", "새우깡"}, {"EdtStockQty", "12"},
                         {"EdtSafeQty", "5"},    {"EdtPrice", "1500"}};

// Works on its own copy of the list, so the shared constants stay as they are and calls can be
// nested to change two fields. A name that is not in the list changes nothing, which would leave
// the entries valid.
Entries with(Entries entries, const QString &name, const QString &value)
{
    for (auto &entry : entries) {
        if (entry.first == name)
            entry.second = value;
    }
    return entries;
}

// PS02010 gives PKG_FPS02010.PROC_OPEN: the F belongs to the package name, not to the program id.
QString openProcedure(const QString &programId)
{
    return QStringLiteral("PKG_F%1.PROC_OPEN").arg(programId);
}

} // namespace

// QtTest runs cleanup() after each data row, so every row gets a fake, module and form of its own
// from start(). A _data slot declares its columns before it adds rows, and the test fetches them
// under the same names.
class TestShopModules : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void openParameters_data();
    void openParameters();
    void salesRangeRefused();
    void callerParameters_data();
    void callerParameters();
    void save_data();
    void save();
    void saveRefused_data();
    void saveRefused();
    void saveAnsweredNo_data();
    void saveAnsweredNo();
    void saveFailure_data();
    void saveFailure();
    void remove_data();
    void remove();
    void removeWithoutSelection_data();
    void removeWithoutSelection();
    void selectedRowFillsEntry_data();
    void selectedRowFillsEntry();
    void excelExportsTheList_data();
    void excelExportsTheList();
    void headOfficeChoosesTheShop();
    void shopUserSeesNoShopColumn();

private:
    void start(const QString &programId, const QString &shopCd = QStringLiteral("S001"));
    // The head office's sales screen: the same receipt in two shops.
    void startHeadOffice();
    void enter(const Entries &entries);
    // Finds the widget by object name at each call and gives null when the form has none, so the
    // names in the entry lists must equal the object names in the modules.
    QWidget *field(const QString &name) const { return m_form->findChild<QWidget *>(name); }
    QTableView *grid() const { return m_form->findChild<QTableView *>(QStringLiteral("GridMain")); }
    void addModuleColumn();
    // Whether the list shows the field's column.
    bool columnShown(const QString &field) const;

    // Declared before m_module and therefore destroyed after it: the form is created with a plain
    // pointer to this object.
    std::unique_ptr<FakeCommon> m_common;
    std::unique_ptr<LoadedModule> m_module;
    // Set by start() and left alone by cleanup(), so it may be used only between the two.
    QWidget *m_form = nullptr;
};

// Parameters, texts and answers are in place before the form is created and Init runs, because
// Init already depends on them: with a shop code it logs nothing, without one it reads the shops.
// The silent Init is what lets tests compare the whole log right after start().
void TestShopModules::start(const QString &programId, const QString &shopCd)
{
    m_common = std::make_unique<FakeCommon>();
    // The expected dates hang on LOGINDT, not on the machine's clock: the sales range starts on
    // the first of its month, 2024-03-01, and ends on the day itself, 2024-03-05.
    m_common->sysParams.setText(QStringLiteral("COMPCD=10\nSHOPCD=%1\nUSERID=TESTER\nUSERIP=10.0.0.7\nLOGINDT=2024-03-05")
                                    .arg(shopCd));
    // These three get a text with %s so that the log shows which field was named, as in "enter
    // tr(QTY)". Codes without a text appear as tr(CODE).
    m_common->texts.insert(QStringLiteral("MSG_M01"), QStringLiteral("enter %s"));
    m_common->texts.insert(QStringLiteral("MSG_M02"), QStringLiteral("number %s"));
    m_common->texts.insert(QStringLiteral("MSG_C01"), QStringLiteral("check %s"));
    // The two rows differ in every column, so a test that selects the second one can tell that its
    // values really came from there.
    m_common->answers.insert(
        QStringLiteral("PKG_FPS02010.PROC_OPEN"),
        {{{"SALEDT"}, {"RECEIPTNO"}, {"GOODSCD"}, {"GOODSNM"}, {"QTY", vrn::FieldType::Integer},
          {"AMOUNT", vrn::FieldType::Integer}},
         {{"2024-03-05", "R0001", "G001", "새우깡", 2, 3000}, {"2024-03-04", "R0002", "G002", "콜라 500ml", 1, 1500}},
         {}});
    m_common->answers.insert(QStringLiteral("PKG_FPS05190.PROC_OPEN"),
                             {{{"GOODSCD"}, {"GOODSNM"}, {"STOCKQTY", vrn::FieldType::Integer},
                               {"SAFEQTY", vrn::FieldType::Integer}, {"PRICE", vrn::FieldType::Integer}},
                              {{"G001", "새우깡", 12, 5, 1500}, {"G002", "콜라 500ml", 3, 10, 1500}},
                              {}});
    m_module = std::make_unique<LoadedModule>(programId);
    m_form = m_module->createChild(m_common.get());
    m_module->executeParam(0, QStringLiteral("Init"));
}

void TestShopModules::cleanup()
{
    // The module goes first, while the fake its form points to still exists.
    m_module.reset();
    m_common.reset();
}

void TestShopModules::enter(const Entries &entries)
{
    for (const auto &[name, value] : entries) {
        QWidget *editor = field(name);
        QVERIFY2(editor, qPrintable(name));
        // A date edit takes a QDate, not text. The other fields get the text unchanged, blanks and
        // letters included, so that trimming and checking are left to the module under test.
        if (auto *dateEdit = qobject_cast<QDateEdit *>(editor))
            dateEdit->setDate(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")));
        else
            qobject_cast<QLineEdit *>(editor)->setText(value);
    }
}

// Comes first in a _data slot, because the program id is the first value of each row and values
// are matched to columns by position.
void TestShopModules::addModuleColumn()
{
    QTest::addColumn<QString>("programId");
}

void TestShopModules::openParameters_data()
{
    addModuleColumn();
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<QString>("parameters");

    QTest::newRow("sales of the business month") << QStringLiteral("PS02010") << QString()
                                                 << QStringLiteral("P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=2024-03-01,"
                                                                   "P_TODT=2024-03-05");
    // With an empty search text P_GOODSNM is left out altogether, not sent empty.
    QTest::newRow("all stock") << QStringLiteral("PS05190") << QString() << QStringLiteral("P_COMPCD=10,P_SHOPCD=S001");
    // The blanks around the search text are trimmed before it is sent.
    QTest::newRow("stock by goods name") << QStringLiteral("PS05190") << QStringLiteral(" 콜라 ")
                                         << QStringLiteral("P_COMPCD=10,P_SHOPCD=S001,P_GOODSNM=콜라");
}

void TestShopModules::openParameters()
{
    QFETCH(QString, programId);
    QFETCH(QString, searchText);
    QFETCH(QString, parameters);

    start(programId);
    if (!searchText.isEmpty())
        enter({{QStringLiteral("EdtSearchGoodsNm"), searchText}});
    QVERIFY(m_module->command("BtnOpenClick"));
    // Comparing the whole log also proves that the command made one call and showed no message.
    QCOMPARE(m_common->log, QStringList{QStringLiteral("Open %1 %2").arg(openProcedure(programId), parameters)});
    QCOMPARE(grid()->verticalHeader()->count(), 2);
}

void TestShopModules::salesRangeRefused()
{
    start(QStringLiteral("PS02010"));
    // One day after the end of the range, 2024-03-05. The command still counts as handled, but the
    // log holds only the message and no Open.
    enter({{QStringLiteral("EdtFromDt"), QStringLiteral("2024-03-06")}});
    QVERIFY(m_module->command("BtnOpenClick"));
    QCOMPARE(m_common->log, QStringList{QStringLiteral("ShowMsg 3 tr(MSG_M03)")});
}

void TestShopModules::callerParameters_data()
{
    addModuleColumn();
    QTest::addColumn<QString>("paramStr");
    QTest::addColumn<QString>("searchField");
    QTest::addColumn<QString>("parameters");

    // The caller's single date becomes both ends of the range, replacing the default start on the
    // first of the month.
    QTest::newRow("sales of a day") << QStringLiteral("PS02010") << QStringLiteral("2024-02-29") << QString()
                                    << QStringLiteral("P_COMPCD=10,P_SHOPCD=S001,P_FROMDT=2024-02-29,P_TODT=2024-02-29");
    // A parameter with a blank inside is quoted as a whole, name included; compare the unquoted
    // P_GOODSNM=콜라 above.
    QTest::newRow("stock by the caller's text")
        << QStringLiteral("PS05190") << QStringLiteral("재고 확인") << QStringLiteral("EdtSearchGoodsNm")
        << QStringLiteral("P_COMPCD=10,P_SHOPCD=S001,\"P_GOODSNM=재고 확인\"");
}

void TestShopModules::callerParameters()
{
    QFETCH(QString, programId);
    QFETCH(QString, paramStr);
    QFETCH(QString, searchField);
    QFETCH(QString, parameters);

    start(programId);
    // A first argument of 1 hands over a caller's text, where start() passes 0 with Init. The
    // module reads its list at once, without BtnOpenClick, and the stock module also shows the
    // text in its search field.
    m_module->executeParam(1, paramStr);
    QCOMPARE(m_common->log, QStringList{QStringLiteral("Open %1 %2").arg(openProcedure(programId), parameters)});
    if (!searchField.isEmpty())
        QCOMPARE(qobject_cast<QLineEdit *>(field(searchField))->text(), paramStr);
}

void TestShopModules::save_data()
{
    addModuleColumn();
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("runProc");

    // The + binds tighter than <<, so Writer is added to the last text only and the row still has
    // three values.
    QTest::newRow("sale") << QStringLiteral("PS02010") << ValidSale
                          << QStringLiteral("RunProc PKG_FPS02010.PROC_SAVE P_COMPCD=10,P_SHOPCD=S001,P_SALEDT=2024-03-05,"
                                            "P_RECEIPTNO=R0003,P_GOODSCD=G003,P_QTY=2,P_AMOUNT=3000,")
            + Writer;
    // A return is a negative quantity with a negative amount; both must pass. The blanks around -1
    // check that numbers are trimmed before they are sent.
    QTest::newRow("returned sale")
        << QStringLiteral("PS02010") << with(with(ValidSale, "EdtQty", " -1 "), "EdtAmount", "-1500")
        << QStringLiteral("RunProc PKG_FPS02010.PROC_SAVE P_COMPCD=10,P_SHOPCD=S001,P_SALEDT=2024-03-05,"
                          "P_RECEIPTNO=R0003,P_GOODSCD=G003,P_QTY=-1,P_AMOUNT=-1500,")
            + Writer;
    // Zero is a valid amount, while a zero quantity is refused in saveRefused_data().
    QTest::newRow("free sale") << QStringLiteral("PS02010") << with(ValidSale, "EdtAmount", "0")
                               << QStringLiteral("RunProc PKG_FPS02010.PROC_SAVE P_COMPCD=10,P_SHOPCD=S001,"
                                                 "P_SALEDT=2024-03-05,P_RECEIPTNO=R0003,P_GOODSCD=G003,P_QTY=2,P_AMOUNT=0,")
            + Writer;
    QTest::newRow("goods") << QStringLiteral("PS05190") << ValidStock
                           << QStringLiteral("RunProc PKG_FPS05190.PROC_SAVE P_COMPCD=10,P_SHOPCD=S001,P_GOODSCD=G003,"
                                             "P_GOODSNM=새우깡,P_STOCKQTY=12,P_SAFEQTY=5,P_PRICE=1500,")
            + Writer;
    // Stock may fall below zero, unlike safety stock and price, which are refused when negative.
    QTest::newRow("name with a blank, stock below zero")
        << QStringLiteral("PS05190") << with(with(ValidStock, "EdtGoodsNm", "새우깡 대"), "EdtStockQty", "-3")
        << QStringLiteral("RunProc PKG_FPS05190.PROC_SAVE P_COMPCD=10,P_SHOPCD=S001,P_GOODSCD=G003,"
                          "\"P_GOODSNM=새우깡 대\",P_STOCKQTY=-3,P_SAFEQTY=5,P_PRICE=1500,")
            + Writer;
}

// Confirmed first, saved with the writer, reported, and the list read again.
void TestShopModules::save()
{
    QFETCH(QString, programId);
    QFETCH(Entries, entries);
    QFETCH(QString, runProc);

    start(programId);
    enter(entries);
    QVERIFY(m_module->command("BtnSaveClick"));
    QCOMPARE(m_common->log.mid(0, 3),
             (QStringList{QStringLiteral("ShowMsg 2 tr(MSG_M04)"), runProc, QStringLiteral("ShowMsg 3 tr(MSG_S03)")}));
    QCOMPARE(m_common->log.size(), 4);
    // Only the start of the fourth entry is compared, since the parameters after the procedure
    // name differ between the two modules.
    QVERIFY(m_common->log.at(3).startsWith(QStringLiteral("Open ") + openProcedure(programId)));
}

void TestShopModules::saveRefused_data()
{
    addModuleColumn();
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");

    // Three kinds of refusal: "enter" for an empty or blank field, "number" for text that is not a
    // whole number, "check" for a number outside the allowed range. The plain literals fit the
    // QString columns because QTestData turns a const char * into a QString.
    const QString sales = QStringLiteral("PS02010");
    QTest::newRow("no receipt") << sales << with(ValidSale, "EdtReceiptNo", "") << "enter tr(RECEIPTNO)"
                                << "EdtReceiptNo";
    QTest::newRow("blank goods code") << sales << with(ValidSale, "EdtGoodsCd", "  ") << "enter tr(GOODSCD)"
                                      << "EdtGoodsCd";
    QTest::newRow("no quantity") << sales << with(ValidSale, "EdtQty", "") << "enter tr(QTY)" << "EdtQty";
    QTest::newRow("quantity in words") << sales << with(ValidSale, "EdtQty", "two") << "number tr(QTY)" << "EdtQty";
    QTest::newRow("fractional quantity") << sales << with(ValidSale, "EdtQty", "1.5") << "number tr(QTY)"
                                         << "EdtQty";
    QTest::newRow("zero quantity") << sales << with(ValidSale, "EdtQty", "0") << "check tr(QTY)" << "EdtQty";
    QTest::newRow("no amount") << sales << with(ValidSale, "EdtAmount", "") << "enter tr(AMOUNT)" << "EdtAmount";
    // Digit grouping is not accepted: 1,000 is refused as no number rather than read as 1000.
    QTest::newRow("grouped amount") << sales << with(ValidSale, "EdtAmount", "1,000") << "number tr(AMOUNT)"
                                    << "EdtAmount";
    // Two fields are wrong here, the quantity "x" and the empty goods code. Only the goods code is
    // reported, which pins the order of the checks.
    QTest::newRow("first problem first") << sales << with(with(ValidSale, "EdtQty", "x"), "EdtGoodsCd", "")
                                         << "enter tr(GOODSCD)" << "EdtGoodsCd";

    const QString stock = QStringLiteral("PS05190");
    QTest::newRow("no goods code") << stock << with(ValidStock, "EdtGoodsCd", "") << "enter tr(GOODSCD)"
                                   << "EdtGoodsCd";
    QTest::newRow("no goods name") << stock << with(ValidStock, "EdtGoodsNm", " ") << "enter tr(GOODSNM)"
                                   << "EdtGoodsNm";
    QTest::newRow("stock in words") << stock << with(ValidStock, "EdtStockQty", "many") << "number tr(STOCKQTY)"
                                    << "EdtStockQty";
    QTest::newRow("negative safety stock") << stock << with(ValidStock, "EdtSafeQty", "-1") << "check tr(SAFEQTY)"
                                           << "EdtSafeQty";
    QTest::newRow("negative price") << stock << with(ValidStock, "EdtPrice", "-100") << "check tr(PRICE)"
                                    << "EdtPrice";
    QTest::newRow("no price") << stock << with(ValidStock, "EdtPrice", "") << "enter tr(PRICE)" << "EdtPrice";
}

// Nothing is asked or sent; the message names the field and the focus goes
// back into it.
void TestShopModules::saveRefused()
{
    QFETCH(QString, programId);
    QFETCH(Entries, entries);
    QFETCH(QString, message);
    QFETCH(QString, focused);

    start(programId);
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // form has to be shown and active before the focus can be checked.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    enter(entries);
    QVERIFY(m_module->command("BtnSaveClick"));
    QCOMPARE(m_common->log, QStringList{QStringLiteral("ShowMsg 3 ") + message});
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

void TestShopModules::saveAnsweredNo_data()
{
    addModuleColumn();
    QTest::addColumn<Entries>("entries");
    QTest::newRow("sales") << QStringLiteral("PS02010") << ValidSale;
    QTest::newRow("stock") << QStringLiteral("PS05190") << ValidStock;
}

void TestShopModules::saveAnsweredNo()
{
    QFETCH(QString, programId);
    QFETCH(Entries, entries);

    start(programId);
    // With this answer the save stops at the question: no RunProc, no report and no second reading
    // of the list follow. It is set after start(), which would otherwise replace it along with the
    // fake.
    m_common->questionAnswer = 7;
    enter(entries);
    QVERIFY(m_module->command("BtnSaveClick"));
    QCOMPARE(m_common->log, QStringList{QStringLiteral("ShowMsg 2 tr(MSG_M04)")});
}

void TestShopModules::saveFailure_data()
{
    // Shares columns and rows with saveAnsweredNo(); a row added there runs in both tests.
    saveAnsweredNo_data();
}

// The server's refusal reaches the shell's error display; no success is
// reported.
void TestShopModules::saveFailure()
{
    QFETCH(QString, programId);
    QFETCH(Entries, entries);

    start(programId);
    m_common->failingProcedure = QStringLiteral("PKG_F%1.PROC_SAVE").arg(programId);
    enter(entries);
    // The exception has to leave command(), so a module that caught it and went on would fail
    // here.
    QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_module->command("BtnSaveClick"));
    QVERIFY(!m_common->log.contains(QStringLiteral("ShowMsg 3 tr(MSG_S03)")));
}

void TestShopModules::remove_data()
{
    addModuleColumn();
    QTest::addColumn<QString>("runProc");
    // R0002, like G002 below, is the key of the second listed row, the one remove() selects.
    // Besides company, shop and writer, only that key is sent.
    QTest::newRow("sale") << QStringLiteral("PS02010")
                          << QStringLiteral("RunProc PKG_FPS02010.PROC_DELETE P_COMPCD=10,P_SHOPCD=S001,P_RECEIPTNO=R0002,")
            + Writer;
    QTest::newRow("goods") << QStringLiteral("PS05190")
                           << QStringLiteral("RunProc PKG_FPS05190.PROC_DELETE P_COMPCD=10,P_SHOPCD=S001,P_GOODSCD=G002,")
            + Writer;
}

void TestShopModules::remove()
{
    QFETCH(QString, programId);
    QFETCH(QString, runProc);

    start(programId);
    QVERIFY(m_module->command("BtnOpenClick"));
    grid()->selectRow(1);
    // Drops the entry of the Open above, so that the positions checked below count from the
    // delete.
    m_common->log.clear();
    QVERIFY(m_module->command("BtnDeleteClick"));
    QCOMPARE(m_common->log.mid(0, 3),
             (QStringList{QStringLiteral("ShowMsg 2 tr(MSG_D02)"), runProc, QStringLiteral("ShowMsg 3 tr(MSG_D03)")}));
    QCOMPARE(m_common->log.size(), 4);
    QVERIFY(m_common->log.at(3).startsWith(QStringLiteral("Open ") + openProcedure(programId)));

    // The delete has read the list again, so a row is chosen anew; without one the module would
    // answer with MSG_D01 instead of asking.
    grid()->selectRow(0);
    m_common->questionAnswer = 7;
    m_common->log.clear();
    QVERIFY(m_module->command("BtnDeleteClick"));
    QCOMPARE(m_common->log, QStringList{QStringLiteral("ShowMsg 2 tr(MSG_D02)")});
}

void TestShopModules::removeWithoutSelection_data()
{
    addModuleColumn();
    QTest::newRow("sales") << QStringLiteral("PS02010");
    QTest::newRow("stock") << QStringLiteral("PS05190");
}

// New leaves no row chosen, so there is nothing to delete.
void TestShopModules::removeWithoutSelection()
{
    QFETCH(QString, programId);

    start(programId);
    QVERIFY(m_module->command("BtnOpenClick"));
    grid()->selectRow(0);
    QVERIFY(m_module->command("BtnNewClick"));
    m_common->log.clear();
    QVERIFY(m_module->command("BtnDeleteClick"));
    QCOMPARE(m_common->log, QStringList{QStringLiteral("ShowMsg 3 tr(MSG_D01)")});
}

void TestShopModules::selectedRowFillsEntry_data()
{
    addModuleColumn();
    QTest::addColumn<Entries>("expected");
    QTest::newRow("sales") << QStringLiteral("PS02010")
                           << Entries{{"EdtReceiptNo", "R0002"}, {"EdtGoodsCd", "G002"}, {"EdtGoodsNm", "콜라 500ml"},
                                      {"EdtQty", "1"},           {"EdtAmount", "1500"}};
    QTest::newRow("stock") << QStringLiteral("PS05190")
                           << Entries{{"EdtGoodsCd", "G002"}, {"EdtGoodsNm", "콜라 500ml"}, {"EdtStockQty", "3"},
                                      {"EdtSafeQty", "10"},   {"EdtPrice", "1500"}};
}

// A chosen row comes into the entry fields; New empties them again.
void TestShopModules::selectedRowFillsEntry()
{
    QFETCH(QString, programId);
    QFETCH(Entries, expected);

    start(programId);
    QVERIFY(m_module->command("BtnOpenClick"));
    grid()->selectRow(1);
    for (const auto &[name, value] : expected)
        QCOMPARE(qobject_cast<QLineEdit *>(field(name))->text(), value);
    // The sale date is not in the expected list because the loop casts every field to QLineEdit.
    // 2024-03-04 differs from the login date, so it can only have come from the chosen row.
    if (programId == u"PS02010")
        QCOMPARE(qobject_cast<QDateEdit *>(field(QStringLiteral("EdtSaleDt")))->date(), QDate(2024, 3, 4));

    QVERIFY(m_module->command("BtnNewClick"));
    for (const auto &[name, value] : expected)
        QVERIFY2(qobject_cast<QLineEdit *>(field(name))->text().isEmpty(), qPrintable(name));
}

void TestShopModules::excelExportsTheList_data()
{
    removeWithoutSelection_data();
}

void TestShopModules::excelExportsTheList()
{
    QFETCH(QString, programId);

    start(programId);
    QVERIFY(m_module->command("BtnOpenClick"));
    m_common->log.clear();
    QVERIFY(m_module->command("BtnExcelClick"));
    // One entry only: the list already on the screen is exported and the procedure is not called
    // again.
    QCOMPARE(m_common->log, QStringList{QStringLiteral("ExportGridToExcel GridMain 0 0")});
}

// Headers are compared as tr(FIELD), the form in which the fake gives back names without a text.
// The result is false for a hidden column and for one that does not exist, so a test that expects
// false should also check that another column is shown.
bool TestShopModules::columnShown(const QString &field) const
{
    const QAbstractItemModel *model = grid()->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() == QStringLiteral("tr(%1)").arg(field))
            return !grid()->isColumnHidden(column);
    }
    return false;
}

void TestShopModules::startHeadOffice()
{
    // The empty shop code is what makes the user a head office user. This first Init runs before
    // the answer with the shops exists, hence the second Init below.
    start(QStringLiteral("PS02010"), QString());
    m_common->answers.insert(QStringLiteral("PKG_FPS02010.PROC_OPEN_SHOP"),
                             {{{"SHOPCD"}, {"ORGANNM"}}, {{"S001", "강남점"}, {"S002", "역삼점"}}, {}});
    // Replaces the answer from start() with one that has a SHOPCD column. Both rows carry receipt
    // R0001, so only the shop tells them apart.
    m_common->answers.insert(
        QStringLiteral("PKG_FPS02010.PROC_OPEN"),
        {{{"SHOPCD"}, {"SALEDT"}, {"RECEIPTNO"}, {"GOODSCD"}, {"GOODSNM"}, {"QTY", vrn::FieldType::Integer},
          {"AMOUNT", vrn::FieldType::Integer}},
         {{"S001", "2024-03-05", "R0001", "G001", "새우깡", 2, 3000}, {"S002", "2024-03-05", "R0001", "G002", "콜라 500ml", 1, 1500}},
         {}});
    m_common->log.clear();
    m_module->executeParam(0, QStringLiteral("Init"));
}

// A user without a shop sees every shop's rows with their shop, may choose
// the shop of the list, and saves and deletes a line in its own shop.
void TestShopModules::headOfficeChoosesTheShop()
{
    startHeadOffice();
    QCOMPARE(m_common->log, QStringList{QStringLiteral("Open PKG_FPS02010.PROC_OPEN_SHOP P_COMPCD=10")});
    auto *searchShop = m_form->findChild<QComboBox *>(QStringLiteral("CmbSearchShopCd"));
    auto *entryShop = m_form->findChild<QComboBox *>(QStringLiteral("CmbShopCd"));
    QVERIFY(searchShop && entryShop);
    // Three entries: the one for all shops, which is chosen at first, and the two shops of the
    // answer, shown as code and name.
    QCOMPARE(searchShop->currentText(), QStringLiteral("tr(ALLSHOPS)"));
    QCOMPARE(searchShop->count(), 3);
    QCOMPARE(searchShop->itemText(2), QStringLiteral("S002 역삼점"));

    m_common->log.clear();
    QVERIFY(m_module->command("BtnOpenClick"));
    // For all shops P_SHOPCD is missing rather than empty. Once a shop is chosen it comes last,
    // after the dates, whereas a shop's user sends it right after P_COMPCD.
    QCOMPARE(m_common->log,
             QStringList{QStringLiteral("Open PKG_FPS02010.PROC_OPEN P_COMPCD=10,P_FROMDT=2024-03-01,P_TODT=2024-03-05")});
    QVERIFY(columnShown(QStringLiteral("SHOPCD")));

    searchShop->setCurrentIndex(2);
    m_common->log.clear();
    QVERIFY(m_module->command("BtnOpenClick"));
    QCOMPARE(m_common->log, QStringList{QStringLiteral("Open PKG_FPS02010.PROC_OPEN P_COMPCD=10,P_FROMDT=2024-03-01,"
                                                       "P_TODT=2024-03-05,P_SHOPCD=S002")});
    // A new line starts in the shop of the list.
    QCOMPARE(entryShop->currentData().toString(), QStringLiteral("S002"));

    // The canned answer takes no notice of P_SHOPCD, so both rows are still listed and the second
    // is the line of S002.
    grid()->selectRow(1);
    QCOMPARE(entryShop->currentData().toString(), QStringLiteral("S002"));
    m_common->log.clear();
    QVERIFY(m_module->command("BtnSaveClick"));
    // Entry 0 is the question, entry 1 the call. value() gives an empty text when the entry is
    // missing, so the comparison fails without reading past the end.
    QCOMPARE(m_common->log.value(1), QStringLiteral("RunProc PKG_FPS02010.PROC_SAVE P_COMPCD=10,P_SHOPCD=S002,"
                                                    "P_SALEDT=2024-03-05,P_RECEIPTNO=R0001,P_GOODSCD=G002,P_QTY=1,"
                                                    "P_AMOUNT=1500,")
                                         + Writer);

    // The list is still limited to S002, yet this row belongs to S001. The delete must take the
    // shop from the line, not from the search choice.
    grid()->selectRow(0);
    QCOMPARE(entryShop->currentData().toString(), QStringLiteral("S001"));
    m_common->log.clear();
    QVERIFY(m_module->command("BtnDeleteClick"));
    QCOMPARE(m_common->log.value(1),
             QStringLiteral("RunProc PKG_FPS02010.PROC_DELETE P_COMPCD=10,P_SHOPCD=S001,P_RECEIPTNO=R0001,") + Writer);

    // With every shop listed, a new line names its shop before it is saved.
    searchShop->setCurrentIndex(0);
    QVERIFY(m_module->command("BtnNewClick"));
    // ValidSale is complete but for the shop, so the missing shop is the only thing left to
    // refuse.
    enter(ValidSale);
    m_common->log.clear();
    QVERIFY(m_module->command("BtnSaveClick"));
    QCOMPARE(m_common->log, QStringList{QStringLiteral("ShowMsg 3 enter tr(SHOPCD)")});
}

// A shop's user has no shop choice and no shop column.
void TestShopModules::shopUserSeesNoShopColumn()
{
    start(QStringLiteral("PS02010"));
    // The answer does contain SHOPCD, so the module itself has to keep the column out of sight.
    m_common->answers.insert(QStringLiteral("PKG_FPS02010.PROC_OPEN"),
                             {{{"SHOPCD"}, {"SALEDT"}, {"RECEIPTNO"}},
                              {{"S001", "2024-03-05", "R0001"}},
                              {}});
    QVERIFY(m_module->command("BtnOpenClick"));
    // Shows that the list was filled and that headers are found, without which the next check
    // would pass for an empty list too.
    QVERIFY(columnShown(QStringLiteral("RECEIPTNO")));
    QVERIFY(!columnShown(QStringLiteral("SHOPCD")));
    QVERIFY(!m_form->findChild<QComboBox *>(QStringLiteral("CmbSearchShopCd")));
    QVERIFY(!m_form->findChild<QComboBox *>(QStringLiteral("CmbShopCd")));
}

// Creates the QApplication that the modules' widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestShopModules)
#include "tst_shopmodules.moc"

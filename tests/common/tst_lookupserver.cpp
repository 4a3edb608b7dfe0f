/*
 * Runs ShowLookup against a server process started for the test run and checks its result, the
 * texts it writes into the edit and the target labels, and the rows and captions its dialog shows.
 * initTestCase starts the server, signs in over m_conn and creates the ICommon object that the
 * tests share. A test hands answer() a step, then calls ShowLookup; the modal hook shows the
 * dialog, runs the step on it and returns the dialog's result. The assertions after the call look
 * at what the step recorded, at the panel and at m_dialogs. init and cleanup reset the count and
 * the hook between tests.
 */
#include "AppServerProcess.h"
#include "CommonLibrary.h"
#include "UServerMethodsClient.h"

#include <LiteLabel.h>

#include <UICommon.h>

#include <ClientDataSet.h>
#include <DataGrid.h>
#include <DataGridModel.h>
#include <DataSet.h>
#include <Exception.h>
#include <ModalRun.h>
#include <NameValueList.h>
#include <ProviderConnection.h>
#include <SqlConnection.h>

#include <QDate>
#include <QDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <functional>

using vrn::test::AppServerProcess;

namespace {

// The tests count on this procedure giving two rows in this order: code 10 with the name kV_R,
// then code 11 with the name kHanbit.
constexpr char kCompanies[] = "PKG_FSY02020.PROC_HELP_COMPCD";
constexpr char kV_R[] = "(주)V&R";
constexpr char kHanbit[] = "(주)한빛유통";

// Turns a vrn::Exception into its message so that errors can be compared as text. A call that
// succeeds gives "(no error)", which then shows up in the failed comparison. Other exception types
// pass through.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// The first column's texts of the rows the look-up shows, in their order.
QStringList shownCodes(QDialog *dialog)
{
    // The model is read rather than the painted view, so rows scrolled out of sight count too.
    // Without a grid the list stays empty.
    const auto *grid = dialog->findChild<vrn::DataGrid *>(QStringLiteral("GrdLookup"));
    QStringList codes;
    for (int row = 0; grid && row < grid->model()->rowCount(); ++row)
        codes.append(grid->model()->cellText(row, 0));
    return codes;
}

// Typed into the edit: Hangul arrives composed from the input method.
void type(QLineEdit *edit, const QString &text)
{
    // Characters go in one at a time, so the filter sees each intermediate text as it would from a
    // user. sendEvent delivers directly, so the edit has handled the last character when this
    // returns.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
        } else {
            // toLatin1() cannot carry a Hangul syllable, so a key click would lose it; a commit
            // string brings the finished character.
            QInputMethodEvent composed;
            composed.setCommitString(c);
            QCoreApplication::sendEvent(edit, &composed);
        }
    }
}

// A window of the shell with the company edit and its name label, as the
// company panel of the main window holds them.
struct CompanyPanel
{
    CompanyPanel()
    {
        // The object names matter: ShowLookup gets its targets as a text of names, so the labels
        // can be reached through "LblCompNm" and "LblCode" alone.
        window.setObjectName(QStringLiteral("FMain"));
        edit = new QLineEdit(&window);
        edit->setObjectName(QStringLiteral("EdtCompCD"));
        name = new TLiteLabel(&window);
        name->setObjectName(QStringLiteral("LblCompNm"));
        code = new QLabel(&window);
        code->setObjectName(QStringLiteral("LblCode"));
        code->move(0, 60);
        name->setGeometry(80, 0, 200, 22);
        window.setGeometry(120, 90, 900, 640);
        // The window has to be on screen with its geometry set before a look-up, because look()
        // measures the dialog's centre against this window's frame.
        window.show();
    }

    // Parent of the three widgets below, which are deleted with it; they must not be deleted
    // separately or used after the panel goes out of scope.
    QWidget window;
    QLineEdit *edit;
    TLiteLabel *name;
    QLabel *code;
};

} // namespace

// The look-up of the real Common.dll over the rows of the real reference
// server, answered through the modal runner as the user answers it.
class TestLookupServer : public QObject
{
    Q_OBJECT

private:
    AppServerProcess m_server;
    vrn::SqlConnection m_conn;
    // Takes the address of m_conn, so it has to stay declared after it: members are built in this
    // order and destroyed in reverse.
    vrn::ProviderConnection m_dspConn{&m_conn};
    // Handed to the library by pointer and changed afterwards: initTestCase fills it after
    // create(), and look() switches LANGCD in it between two look-ups.
    vrn::NameValueList m_sysParams;
    vrn::test::CommonLibrary m_library;
    ICommon *m_common = nullptr;
    // Dialogs handed to the hook since init(). Zero shows that a call failed before it came to
    // showing anything.
    int m_dialogs = 0;

    // The next look-up is shown and handed to the step; its result is what
    // the step leaves it with.
    void answer(const std::function<void(QDialog *)> &step)
    {
        // The hook keeps its own copy of the step, but the steps capture the test's locals by
        // reference, so the look-up has to run before the test function returns.
        vrn::setModalRunHook([this, step](QDialog *dialog) {
            ++m_dialogs;
            dialog->show();
            // A dialog that does not appear is counted but its step is skipped, so the test's
            // variables keep their starting values and the checks after the call fail on them.
            if (!QTest::qWaitForWindowExposed(dialog))
                return -1;
            // A QCOMPARE that fails inside a step leaves just the step, not the test function; the
            // look-up then goes on with the result the dialog has at that point.
            step(dialog);
            return dialog->result();
        });
    }

    QVariant lookUpCompany(CompanyPanel &panel, const QString &targets = QStringLiteral("LblCompNm"),
                           const QString &fields = QStringLiteral("COMPCD,COMPNM"), int columns = 2)
    {
        // The first of the fields supplies the result and the edit's text, the following ones go
        // to the targets. P_COMPCD is named here without a value, while noRows() passes its
        // parameter as name=value.
        return m_common->ShowLookup(panel.edit, targets, QString::fromLatin1(kCompanies), QStringLiteral("P_COMPCD"),
                                    0, fields, columns, 0, 0, 0);
    }

private slots:
    void initTestCase()
    {
        // The server has to run before its port is read below. When a check fails here, Qt Test
        // skips the test functions.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_conn.params().setValue(QStringLiteral("HostName"), AppServerProcess::host());
        m_conn.params().setValue(QStringLiteral("Port"), QString::number(m_server.port()));
        TServerMethodsClient client(&m_conn);
        vrn::NameValueList signIn;
        signIn.setValue(QStringLiteral("P_COMPCD"), QStringLiteral("10"));
        signIn.setValue(QStringLiteral("P_USERID"), QStringLiteral("CASHIER1"));
        signIn.setValue(QStringLiteral("P_PASSWD"), QStringLiteral("1234"));
        signIn.setValue(QStringLiteral("P_USERGB"), QStringLiteral("P"));
        signIn.setValue(QStringLiteral("P_LOGINDT"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QString param = signIn.commaText();
        // Signs in on the same connection m_dspConn is built on, before the library is created.
        // Exactly one user record has to come back, otherwise the later look-ups would have no
        // session to rest on.
        vrn::DataSet *user = client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER", param);
        QVERIFY(user && user->recordCount() == 1);
        m_common = m_library.create(&m_sysParams, &m_dspConn);
        m_sysParams.setValue(QStringLiteral("COMPCD"), QStringLiteral("10"));
        m_sysParams.setValue(QStringLiteral("LANGCD"), QStringLiteral("1"));
        m_sysParams.setValue(QStringLiteral("USERID"), QStringLiteral("CASHIER1"));
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_server.stop(), 0);
    }

    void init()
    {
        m_dialogs = 0;
    }

    void cleanup()
    {
        // An empty function takes the hook away. Left in place, it would hold references to the
        // locals of a test that has already returned.
        vrn::setModalRunHook({});
    }

    void choose_data()
    {
        // editText stands in the edit beforehand, typed replaces it in the filter, and downKeys
        // moves the grid's current row before the action named by how. The last three columns are
        // expectations: the codes shown, then the code and name written to the panel.
        QTest::addColumn<QString>("editText");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("downKeys");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");

        const QStringList both{"10", "11"};
        QTest::newRow("empty edit: Enter on the first row") << "" << "" << 0 << "enter in grid" << both << "10" << kV_R;
        // The first row is current when the dialog opens, so one Down, sent to the filter, moves
        // from 10 to 11 without the focus leaving the filter.
        QTest::newRow("down in the filter, Enter there") << "" << "" << 1 << "enter in filter" << both << "11" << kHanbit;
        QTest::newRow("double click") << "" << "" << 1 << "double click" << both << "11" << kHanbit;
        QTest::newRow("OK button") << "" << "" << 1 << "ok" << both << "11" << kHanbit;
        QTest::newRow("the edit's text filters") << "11" << "" << 0 << "enter in grid" << QStringList{"11"} << "11"
                                                 << kHanbit;
        // Replacing "11" by "v&r" leaves row 10, whose name holds "V&R": the filter searches the
        // name as well as the code and ignores case.
        QTest::newRow("typed over the edit's text, other case") << "11" << "v&r" << 0 << "enter in filter"
                                                                << QStringList{"10"} << "10" << kV_R;
        QTest::newRow("Hangul typed") << "" << "한빛" << 0 << "enter in filter" << QStringList{"11"} << "11" << kHanbit;
    }

    // The chosen row's code goes into the edit and its name into the target;
    // the code is the result.
    void choose()
    {
        QFETCH(QString, editText);
        QFETCH(QString, typed);
        QFETCH(int, downKeys);
        QFETCH(QString, how);
        QFETCH(QStringList, shown);
        QFETCH(QString, code);
        QFETCH(QString, name);

        CompanyPanel panel;
        panel.edit->setText(editText);
        QStringList seen;
        // Runs inside lookUpCompany() below, while ShowLookup waits for its dialog; seen is
        // therefore filled by the time the call returns.
        answer([&](QDialog *dialog) {
            auto *filter = dialog->findChild<QLineEdit *>(QStringLiteral("EdtFilter"));
            QTableView *view = dialog->findChild<vrn::DataGrid *>(QStringLiteral("GrdLookup"))->view();
            QCOMPARE(filter->text(), editText);
            if (!typed.isEmpty()) {
                // With the old text selected, the first typed character replaces it. Otherwise
                // "v&r" could be joined to "11" and match no row.
                filter->selectAll();
                type(filter, typed);
            }
            // Read straight after typing, with no waiting, so the filter has to be applied as the
            // text changes.
            seen = shownCodes(dialog);
            for (int i = 0; i < downKeys; ++i)
                QTest::keyClick(filter, Qt::Key_Down);
            if (how == u"enter in grid") {
                QTest::keyClick(view, Qt::Key_Return);
            } else if (how == u"enter in filter") {
                QTest::keyClick(filter, Qt::Key_Return);
            } else if (how == u"double click") {
                // The current index already reflects the Down keys, so the click lands on the row
                // they reached. Mouse events go to the viewport because that is the widget in
                // which an item view receives them.
                const QRect cell = view->visualRect(view->currentIndex());
                // A double click's first press selects, its second chooses.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            } else {
                dialog->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
            }
        });
        const QVariant result = lookUpCompany(panel);
        // Checked first: without a dialog, seen would be empty and the next comparison would hide
        // the real cause.
        QCOMPARE(m_dialogs, 1);
        QCOMPARE(seen, shown);
        QCOMPARE(result, QVariant(code));
        QCOMPARE(panel.edit->text(), code);
        QCOMPARE(panel.name->Caption(), name);
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("Cancel button") << "cancel";
        // Enter in the filter chooses a row, so this case makes sure that Enter on a focused
        // Cancel button still cancels.
        QTest::newRow("Enter on the focused Cancel button") << "cancel by Enter";
        QTest::newRow("Enter with no row shown, then Esc") << "no row";
    }

    // Nothing changes and the result is invalid.
    void cancel()
    {
        QFETCH(QString, how);
        CompanyPanel panel;
        panel.edit->setText(QStringLiteral("1"));
        panel.name->SetCaption(QStringLiteral("before"));
        bool stayedOpen = false;
        answer([&](QDialog *dialog) {
            auto *filter = dialog->findChild<QLineEdit *>(QStringLiteral("EdtFilter"));
            auto *cancelButton = dialog->findChild<QPushButton *>(QStringLiteral("BtnCancel"));
            if (how == u"cancel") {
                cancelButton->click();
                return;
            }
            if (how == u"cancel by Enter") {
                cancelButton->setFocus(Qt::TabFocusReason);
                QTest::keyClick(cancelButton, Qt::Key_Return);
                return;
            }
            if (how == u"no row") {
                // Whether the 9 joins the edit's "1" or replaces it, no company code or name
                // contains it, so the grid ends up empty.
                type(filter, QStringLiteral("9"));
                QCOMPARE(shownCodes(dialog), QStringList{});
                QTest::keyClick(filter, Qt::Key_Return);
                // Result 0 equals QDialog::Rejected and is also what an open dialog reports, so
                // the visibility is needed to tell the two apart. It is recorded before Esc closes
                // the dialog.
                stayedOpen = dialog->isVisible() && dialog->result() == 0;
            }
            // Reached by "esc" and, after its Enter had no effect, by "no row"; the two Cancel
            // cases have returned above.
            QTest::keyClick(filter, Qt::Key_Escape);
        });
        const QVariant result = lookUpCompany(panel);
        QCOMPARE(m_dialogs, 1);
        // An invalid QVariant is how a caller tells a cancelled look-up from a chosen row.
        QVERIFY(!result.isValid());
        QCOMPARE(panel.edit->text(), QStringLiteral("1"));
        QCOMPARE(panel.name->Caption(), QStringLiteral("before"));
        QCOMPARE(stayedOpen, how == u"no row");
    }

    void targets_data()
    {
        // The columns name and code hold the texts expected in LblCompNm and LblCode afterwards;
        // "before" means the label was left alone.
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");

        QTest::newRow("missing target skipped") << "LblNowhere" << "COMPCD,COMPNM" << "before" << "before";
        // LblNowhere still uses up COMPNM, so LblCode gets the third field, 11. Skipping a target
        // does not shift the later pairs. The next case also shows that a blank after the comma is
        // accepted.
        QTest::newRow("missing first, second found") << "LblNowhere,LblCode" << "COMPCD,COMPNM,COMPCD" << "before"
                                                     << "11";
        QTest::newRow("label and plain label") << "LblCompNm, LblCode" << "COMPCD,COMPNM,COMPCD" << kHanbit << "11";
        QTest::newRow("more fields than targets") << "LblCompNm" << "COMPCD,COMPNM,COMPCD" << kHanbit << "before";
        // The sole field goes to the edit, which leaves nothing for either label.
        QTest::newRow("more targets than fields") << "LblCompNm,LblCode" << "COMPCD" << "before" << "before";
        QTest::newRow("fields in another order") << "LblCompNm" << "COMPNM,COMPCD" << "11" << "before";
    }

    // Targets pair with the fields after the first by their place; a target
    // the window lacks is skipped.
    void targets()
    {
        QFETCH(QString, targets);
        QFETCH(QString, fields);
        QFETCH(QString, name);
        QFETCH(QString, code);

        CompanyPanel panel;
        panel.name->SetCaption(QStringLiteral("before"));
        panel.code->setText(QStringLiteral("before"));
        answer([](QDialog *dialog) {
            auto *filter = dialog->findChild<QLineEdit *>(QStringLiteral("EdtFilter"));
            // Leaves just row 11, so Enter chooses it. setText() emits textChanged but not
            // textEdited, so this case needs the filter to follow text set by code too.
            filter->setText(QString::fromUtf8(kHanbit));
            QTest::keyClick(filter, Qt::Key_Return);
        });
        const QVariant result = lookUpCompany(panel, targets, fields);
        // Result and edit follow the first field, whatever it is: "COMPCD,COMPNM" gives 11, while
        // "COMPNM,COMPCD" gives the company's name.
        const QString first = fields.section(u',', 0, 0) == u"COMPCD" ? QStringLiteral("11") : QString::fromUtf8(kHanbit);
        QCOMPARE(result, QVariant(first));
        QCOMPARE(panel.edit->text(), first);
        QCOMPARE(panel.name->Caption(), name);
        QCOMPARE(panel.code->text(), code);
    }

    // Captions in the user's language, the shown columns all in sight, the
    // dialog centred on the edit's window; columns limits the shown columns
    // and the filter keeps to them.
    void look()
    {
        CompanyPanel panel;
        QString title;
        QStringList captions;
        bool allInSight = false;
        QPoint offCentre;
        answer([&](QDialog *dialog) {
            title = dialog->windowTitle();
            QTableView *view = dialog->findChild<vrn::DataGrid *>(QStringLiteral("GrdLookup"))->view();
            QHeaderView *header = view->horizontalHeader();
            // A scroll bar maximum of 0 means the columns fit the viewport. The loop below adds
            // that no shown section is narrower than its size hint, so no heading is cut off.
            allInSight = view->horizontalScrollBar()->maximum() == 0;
            for (int column = 0; column < header->count(); ++column) {
                if (header->isSectionHidden(column))
                    continue;
                captions.append(view->model()->headerData(column, Qt::Horizontal).toString());
                allInSight = allInSight && header->sectionSize(column) >= header->sectionSizeHint(column);
            }
            offCentre = dialog->frameGeometry().center() - panel.window.frameGeometry().center();
            dialog->reject();
        });
        lookUpCompany(panel);
        QCOMPARE(title, QStringLiteral("코드 찾기"));
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(captions, (QStringList{"회사", "회사명"}));
        QVERIFY(allInSight);
        // The frame is placed before the window system adds its margins.
        QVERIFY2(qAbs(offCentre.x()) <= 4 && qAbs(offCentre.y()) <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));

        m_sysParams.setValue(QStringLiteral("LANGCD"), QStringLiteral("2"));
        // Puts the language back even when a QCOMPARE below returns early. init() does not reset
        // it, so later tests would otherwise run with LANGCD 2.
        const auto korean = qScopeGuard([this] { m_sysParams.setValue(QStringLiteral("LANGCD"), QStringLiteral("1")); });
        QStringList shownNames;
        answer([&](QDialog *dialog) {
            const auto *grid = dialog->findChild<vrn::DataGrid *>(QStringLiteral("GrdLookup"));
            captions.clear();
            for (const int column : grid->shownColumns()) {
                if (grid->isColumnVisible(column))
                    captions.append(grid->model()->headerData(column, Qt::Horizontal).toString());
            }
            // With one column the name is not shown, so typing a name finds nothing, although the
            // same text finds row 11 in choose() with two columns.
            type(dialog->findChild<QLineEdit *>(QStringLiteral("EdtFilter")), QStringLiteral("한빛"));
            shownNames = shownCodes(dialog);
            dialog->reject();
        });
        lookUpCompany(panel, QStringLiteral("LblCompNm"), QStringLiteral("COMPCD,COMPNM"), 1);
        QCOMPARE(captions, QStringList{"Company"});
        QCOMPARE(shownNames, QStringList{});
    }

    // A procedure without rows shows the grid empty with a line saying so;
    // Enter then chooses nothing.
    void noRows()
    {
        CompanyPanel panel;
        panel.edit->setText(QStringLiteral("X"));
        bool lineShown = false;
        QString line;
        // A starting value that differs from the expected empty list, so a step that did not run
        // is noticed.
        QStringList shown{"(not looked at)"};
        answer([&](QDialog *dialog) {
            const auto *empty = dialog->findChild<QLabel *>(QStringLiteral("LblEmpty"));
            lineShown = empty->isVisible();
            line = empty->text();
            auto *filter = dialog->findChild<QLineEdit *>(QStringLiteral("EdtFilter"));
            // The filter has taken over the edit's "X". Clearing it proves that the grid is empty
            // for lack of rows and not because of the filter.
            filter->clear();
            shown = shownCodes(dialog);
            QTest::keyClick(filter, Qt::Key_Return);
            // Enter is expected to leave the dialog open; Esc then ends it so that the look-up
            // returns without a choice.
            if (dialog->result() == 0)
                QTest::keyClick(filter, Qt::Key_Escape);
        });
        const QVariant result = m_common->ShowLookup(panel.edit, QStringLiteral("LblCompNm"),
                                                     QStringLiteral("PROC_HELP_COMMINFO"),
                                                     QStringLiteral("P_CODEGB=NOSUCHGB"), 0, QStringLiteral("CODE,CODENM"),
                                                     2, 0, 0, 0);
        QVERIFY(lineShown);
        QCOMPARE(line, QStringLiteral("표시할 자료가 없습니다."));
        QCOMPARE(shown, QStringList{});
        QVERIFY(!result.isValid());
        QCOMPARE(panel.edit->text(), QStringLiteral("X"));
    }

    void failsWithoutDialog_data()
    {
        // An empty error means the expected message comes from the server and is fetched in the
        // test. The last case gives its text, since that procedure succeeds and the look-up itself
        // finds that its rows lack SHOPCD.
        QTest::addColumn<QString>("procName");
        QTest::addColumn<QString>("paramValue");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown procedure") << "PKG_FSY02020.PROC_HELP_NOTHING" << "" << "CODE" << "";
        QTest::newRow("missing parameter") << "PROC_HELP_COMMINFO" << "" << "CODE" << "";
        QTest::newRow("field the rows lack") << kCompanies << "" << "COMPCD,SHOPCD"
                                             << "The look-up rows have no field SHOPCD";
    }

    // A server error comes as OpenProcToDataSet raises it, and nothing is
    // shown.
    void failsWithoutDialog()
    {
        QFETCH(QString, procName);
        QFETCH(QString, paramValue);
        QFETCH(QString, fields);
        QFETCH(QString, error);
        if (error.isEmpty()) {
            vrn::ClientDataSet rows;
            // Calls the same procedure directly to learn the message. The prefix check keeps "(no
            // error)" from becoming the expectation, which would let a look-up without any error
            // pass.
            error = errorOf([&] { m_common->OpenProcToDataSet(&rows, procName, paramValue); });
            QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: ")), qPrintable(error));
        }
        CompanyPanel panel;
        panel.edit->setText(QStringLiteral("10"));
        // Should a dialog appear after all, it is closed at once instead of blocking the run, and
        // m_dialogs gives it away.
        answer([](QDialog *dialog) { dialog->accept(); });
        QCOMPARE(errorOf([&] {
                     m_common->ShowLookup(panel.edit, QStringLiteral("LblCompNm"), procName, paramValue, 0, fields, 2,
                                          0, 0, 0);
                 }),
                 error);
        QCOMPARE(m_dialogs, 0);
        QCOMPARE(panel.edit->text(), QStringLiteral("10"));
    }

    void noEdit()
    {
        answer([](QDialog *dialog) { dialog->accept(); });
        // The procedure and field are valid ones, so the missing edit is the one thing to complain
        // about, and that has to happen before a dialog is shown.
        QCOMPARE(errorOf([&] { m_common->ShowLookup(nullptr, "", kCompanies, "", 0, "COMPCD", 2, 0, 0, 0); }),
                 QStringLiteral("ShowLookup needs an edit"));
        QCOMPARE(m_dialogs, 0);
    }
};

// Widgets need the QApplication that QTEST_MAIN creates. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestLookupServer)
#include "tst_lookupserver.moc"

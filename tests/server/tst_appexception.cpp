/*
 * Feeds error messages to AppException() and checks what the user would see and whether the
 * database connection is closed. With an ICommon the result goes to its ShowMsg() as a short text
 * plus a detail; without one it goes to a plain message box. FakeCommon and MessageBoxRecorder
 * collect these two outputs, so nothing is displayed. Messages that point to a lost connection get
 * connectionText in front and close the connection. Messages with a bracketed key are translated
 * and lose the call stack in the short text.
 */
#include "AppException.h"

#include "UICommon.h"

#include <Exception.h>
#include <MessageBox.h>
#include <SqlConnection.h>

#include <QHash>
#include <QTest>

#include <stdexcept>

namespace {

// Ends in two carriage returns, so the original message, appended directly, starts after a blank
// line.
const QString connectionText = QStringLiteral("서버에 접속할 수 없습니다.\r인터넷 접속상태를 확인해 주십시오.\r\r");

// Translates from a table (an unknown key comes back as it is) and records
// what would be shown.
class FakeCommon : public ICommon
{
public:
    QHash<QString, QString> translations;
    struct Shown
    {
        QString text;
        int kind;
        QString detail;
    };
    QList<Shown> shown;
    QStringList askedKeys;

    QString GetText(const QString &key) override
    {
        askedKeys.append(key);
        // Falling back to the key itself makes an untranslated key visible in the shown text.
        return translations.value(key, key);
    }
    int ShowMsg(const QString &text, int kind, const QString &detail) override
    {
        shown.append({text, kind, detail});
        return 1;
    }

    // The overrides from here on exist so that the class can be instantiated; they do nothing or
    // return empty values.
    QString GetSysParam(const QString &) override { return {}; }
    void SetSysParam(const QString &, const QString &) override {}
    QString GetInitialLayout(const QString &, const QString &) override { return {}; }
    void RegisterModuleForm(const QString &) override {}
    void ReleaseModuleForm(const QString &) override {}
    QVariant ShowLookup(QWidget *, const QString &, const QString &, const QString &, int,
                        const QString &, int, int, int, int) override
    {
        return {};
    }
    std::unique_ptr<IWaitGuard> BeginWait() override { return nullptr; }
    QString DataSetToText(vrn::DataSet *, int, const QString &, bool) override { return {}; }
    QString OpenProcToDataSet(vrn::ClientDataSet *, const QString &, const QString &) override { return {}; }
    QString RunProc(const QString &, const QString &) override { return {}; }
    QString FetchFile(const QString &, const QString &, int) override { return {}; }
    void RunProcEx(int, const QString &, const QString &, QString &, int) override {}
    void PrepareControls(QWidget *, bool, bool) override {}
    void PassModuleParam(void *, qint32, const QString &, bool) override {}
    void ExportGridToExcel(vrn::DataGrid *, int, int) override {}
    void ExportPivotToExcel(vrn::PivotGrid *) override {}
    void ColumnHeaderClick(vrn::GridColumn *) override {}
    QWidget *GetSearchControl(QWidget *) override { return nullptr; }
    void BeforeCommand() override {}
    vrn::NameValueList *Params() override { return nullptr; }
    void LoadGlyph(QPixmap *, int) override {}
    QString StreamToText(QIODevice *) override { return {}; }
    void TextToStream(const QString &, QIODevice *) override {}
    void PrintControl(QWidget *, const QString &, int) override {}
};

// Collects the plain message boxes instead of showing them.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder()
    {
        // The hook in force before is kept and put back by the destructor. The lambda holds this,
        // so the recorder must stay where it is while its hook is installed.
        m_previous = vrn::setMessageBoxHook([this](const vrn::MessageBoxRequest &request) {
            requests.append(request);
            return vrn::MsgResult::Ok;
        });
    }
    ~MessageBoxRecorder() { vrn::setMessageBoxHook(std::move(m_previous)); }

    QList<vrn::MessageBoxRequest> requests;

private:
    vrn::MessageBoxHook m_previous;
};

using Translations = QHash<QString, QString>;

} // namespace

// The alias is needed because the comma in QHash<QString, QString> would split the macro's
// argument in two. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Translations)

class TestAppException : public QObject
{
    Q_OBJECT

private slots:
    void connectionErrorText_data();
    void connectionErrorText();
    void withCommon_data();
    void withCommon();
    void withoutCommon_data();
    void withoutCommon();
    void otherExceptionTypes();
};

// The words Connection and Socket count anywhere in the message, but in this exact case.
void TestAppException::connectionErrorText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("connectionFailure");

    QTest::newRow("Connection") << "Connection failed: cannot connect to 127.0.0.1:23591" << true;
    QTest::newRow("Socket") << "Socket error: connection closed by peer" << true;
    // Matches because ConnectionString contains Connection; no word boundary is required.
    QTest::newRow("word inside a text") << "DBX: ConnectionString invalid" << true;
    QTest::newRow("lower case is no match") << "connection refused" << false;
    QTest::newRow("upper case is no match") << "SOCKET CLOSED" << false;
    QTest::newRow("other error") << "Division by zero" << false;
    QTest::newRow("empty") << QString() << false;
}

void TestAppException::connectionErrorText()
{
    QFETCH(QString, message);
    QFETCH(bool, connectionFailure);

    vrn::SqlConnection conn;
    conn.open();
    // Without this check a connection that had failed to open would look like one closed by the
    // function.
    QVERIFY(conn.connected());
    QCOMPARE(ConnectionErrorText(message, &conn), (connectionFailure ? connectionText : QString()) + message);
    QCOMPARE(conn.connected(), !connectionFailure);

    // The connection is optional: with null the same text is built and there is nothing to close.
    QCOMPARE(ConnectionErrorText(message, nullptr), (connectionFailure ? connectionText : QString()) + message);
}

// The text column is what the user reads first, the detail column the fuller message behind it.
// For "ORA-20001: [MSG_C01] wrong password" the text is the translated key, a carriage return and
// "wrong password", without the error number. The detail is the whole message with the key
// replaced in place.
void TestAppException::withCommon_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<Translations>("translations");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("closesConnection");

    const Translations c01{{"MSG_C01", "사용자 확인 오류"}};

    // The text stops before the line starting with ORA-06512, while the detail keeps that call
    // stack.
    QTest::newRow("key, explanation and call stack")
        << "ORA-20001: [MSG_C01] 비밀번호가 틀립니다.\nORA-06512: at \"PKG_FMAIN.PROC_OPEN_POSUSER\", line 1"
        << c01 << "사용자 확인 오류\r비밀번호가 틀립니다."
        << "ORA-20001: [사용자 확인 오류] 비밀번호가 틀립니다.\nORA-06512: at \"PKG_FMAIN.PROC_OPEN_POSUSER\", line 1"
        << false;
    QTest::newRow("key without call stack")
        << "ORA-20001: [MSG_C01] wrong password" << c01 << "사용자 확인 오류\rwrong password"
        << "ORA-20001: [사용자 확인 오류] wrong password" << false;
    // The blank and carriage return before the cut are trimmed from the text but stay in the
    // detail.
    QTest::newRow("no brackets: cut before the call stack")
        << "ORA-20001: plain refusal \r\nORA-06512: at \"X\", line 1" << c01
        << "ORA-20001: plain refusal" << "ORA-20001: plain refusal \r\nORA-06512: at \"X\", line 1" << false;
    // One bracket alone, here or in the next row, makes no key: the message is shown up to the
    // call stack and nothing is translated.
    QTest::newRow("opening bracket only")
        << "ORA-20001: [MSG_C01 broken\nORA-06512: at \"X\", line 1" << c01
        << "ORA-20001: [MSG_C01 broken" << "ORA-20001: [MSG_C01 broken\nORA-06512: at \"X\", line 1" << false;
    QTest::newRow("closing bracket only")
        << "ORA-20001: MSG_C01] broken" << c01 << "ORA-20001: MSG_C01] broken"
        << "ORA-20001: MSG_C01] broken" << false;
    // The first closing bracket ends the key wherever the opening one stands, and what follows it,
    // "x[ y", becomes the explanation. With an empty key there is nothing to replace in the
    // detail.
    QTest::newRow("closing bracket first: empty key")
        << "ORA-20001: ]x[ y" << Translations{{"", "(none)"}} << "(none)\rx[ y" << "ORA-20001: ]x[ y" << false;
    // The key is trimmed for the lookup, but the replacement touches the key alone, so the blanks
    // inside the brackets and the trailing line break survive in the detail.
    QTest::newRow("blanks around the key")
        << "ORA-20001: [ MSG_C01 ]\t rest \n" << c01 << "사용자 확인 오류\rrest"
        << "ORA-20001: [ 사용자 확인 오류 ]\t rest \n" << false;
    // The replacement searches from the start of the message, not from the bracket: the bare key
    // in front is exchanged and the bracketed one stays.
    QTest::newRow("first occurrence of the key is replaced")
        << "ORA-20001: MSG_C01 [MSG_C01] again" << c01 << "사용자 확인 오류\ragain"
        << "ORA-20001: 사용자 확인 오류 [MSG_C01] again" << false;
    // The lower-case spelling in front is passed over, so here the bracketed key is the first
    // match.
    QTest::newRow("replacement is exact case")
        << "ORA-20001: msg_c01 [MSG_C01] again" << c01 << "사용자 확인 오류\ragain"
        << "ORA-20001: msg_c01 [사용자 확인 오류] again" << false;
    // The lookup returns the key, which then serves as the heading, and replacing it by itself
    // leaves the detail unchanged.
    QTest::newRow("unknown key as GetText returns it")
        << "ORA-20001: [MSG_NOPROC] unknown procedure\nORA-06512: at \"PKG_X.PROC_Y\", line 1"
        << Translations{} << "MSG_NOPROC\runknown procedure"
        << "ORA-20001: [MSG_NOPROC] unknown procedure\nORA-06512: at \"PKG_X.PROC_Y\", line 1" << false;
    QTest::newRow("key texts after the first bracket pair stay")
        << "ORA-20001: [MSG_C01] see [MSG_C02]" << c01 << "사용자 확인 오류\rsee [MSG_C02]"
        << "ORA-20001: [사용자 확인 오류] see [MSG_C02]" << false;
    // The connection text goes into the shown text alone; the detail stays the original message.
    QTest::newRow("socket error: connection text first")
        << "Socket error: connection closed by peer" << c01
        << connectionText + "Socket error: connection closed by peer"
        << "Socket error: connection closed by peer" << true;
    QTest::newRow("connection error")
        << "Connection failed: cannot connect to 127.0.0.1:23591" << c01
        << connectionText + "Connection failed: cannot connect to 127.0.0.1:23591"
        << "Connection failed: cannot connect to 127.0.0.1:23591" << true;
    // The message contains Connection, for which ConnectionErrorText() alone would close the
    // connection. A server error with a key must be recognised first, as the server has evidently
    // answered.
    QTest::newRow("server error naming a connection keeps the key path")
        << "ORA-20001: [MSG_C01] Connection limit" << c01 << "사용자 확인 오류\rConnection limit"
        << "ORA-20001: [사용자 확인 오류] Connection limit" << false;
    // The cut applies to other error numbers too, not just to ORA-20001.
    QTest::newRow("other database error cut before the call stack")
        << "ORA-01403: no data found\nORA-06512: at \"PKG_FMAIN.PROC_OPEN_MENULIST\", line 9" << c01
        << "ORA-01403: no data found"
        << "ORA-01403: no data found\nORA-06512: at \"PKG_FMAIN.PROC_OPEN_MENULIST\", line 9" << false;
    QTest::newRow("plain error") << "Division by zero" << c01 << "Division by zero" << "Division by zero"
                                 << false;
}

void TestAppException::withCommon()
{
    QFETCH(QString, message);
    QFETCH(Translations, translations);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QFETCH(bool, closesConnection);

    FakeCommon common;
    common.translations = translations;
    MessageBoxRecorder boxes;
    vrn::SqlConnection conn;
    conn.open();

    AppException(nullptr, vrn::Exception(message), &common, &conn);

    // Has to come before the at(0) checks: QCOMPARE leaves the function on failure, so an empty
    // list is not indexed.
    QCOMPARE(common.shown.size(), 1);
    QCOMPARE(common.shown.at(0).text, text);
    QCOMPARE(common.shown.at(0).kind, 1);
    QCOMPARE(common.shown.at(0).detail, detail);
    QCOMPARE(conn.connected(), !closesConnection);
    // With an ICommon present the plain message box must not appear in addition.
    QVERIFY(boxes.requests.isEmpty());
}

// Without an ICommon nothing can be translated, so a server error keeps its key and call stack.
// The connection check still applies.
void TestAppException::withoutCommon_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("closesConnection");

    QTest::newRow("socket error") << "Socket error: connection closed by peer"
                                  << connectionText + "Socket error: connection closed by peer" << true;
    QTest::newRow("server error shown as it is")
        << "ORA-20001: [MSG_C01] wrong\nORA-06512: at \"X\", line 1"
        << "ORA-20001: [MSG_C01] wrong\nORA-06512: at \"X\", line 1" << false;
    QTest::newRow("plain error") << "Division by zero" << "Division by zero" << false;
}

void TestAppException::withoutCommon()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(bool, closesConnection);

    // Has to be in place before AppException() runs, since the hook takes the request instead of a
    // real box.
    MessageBoxRecorder boxes;
    vrn::SqlConnection conn;
    conn.open();

    AppException(nullptr, vrn::Exception(message), nullptr, &conn);

    QCOMPARE(boxes.requests.size(), 1);
    QCOMPARE(boxes.requests.at(0).text, text);
    QCOMPARE(boxes.requests.at(0).caption, QStringLiteral("Application Error"));
    QCOMPARE(boxes.requests.at(0).icon, vrn::MsgIcon::Error);
    QCOMPARE(conn.connected(), !closesConnection);
}

// An exception from outside the vrn classes goes the same way: its message contains Socket, so it
// gets the connection text and closes the connection.
void TestAppException::otherExceptionTypes()
{
    FakeCommon common;
    vrn::SqlConnection conn;
    conn.open();
    AppException(nullptr, std::runtime_error("Socket closed by peer"), &common, &conn);
    QCOMPARE(common.shown.size(), 1);
    QCOMPARE(common.shown.at(0).text, connectionText + QStringLiteral("Socket closed by peer"));
    QVERIFY(!conn.connected());
}

// No GUI application is created, which works because both ways of showing a message end in the
// recorders above.
QTEST_GUILESS_MAIN(TestAppException)
#include "tst_appexception.moc"

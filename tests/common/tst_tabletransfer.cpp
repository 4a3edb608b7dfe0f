/*
 * Runs stored procedure calls against an HTTP server inside the test process, whose table answer
 * is sent piece by piece, to see how a streamed transfer gets on with the event loop, the working
 * window and Cancel. A slot first hands a provider to the server and then makes the call; the
 * provider runs on a server thread while the slot waits in the call. The two sides share atomics,
 * and a mutex guards the provider itself. init and cleanup give each slot a new server and new
 * connections.
 */
#include "CommonLibrary.h"

#include <UICommon.h>
#include <UShellMessages.h>

#include <ClientDataSet.h>
#include <Exception.h>
#include <NameValueList.h>
#include <ProviderConnection.h>
#include <SqlConnection.h>
#include <WindowMessages.h>

#include <httplib.h>

#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Leaves the JSON open inside the rows array. Whoever sends it has to end with "]}]}", which
// closes the rows, the table, the result array and the outer object.
const QByteArray tableHead = R"({"result":["P_OUT=1",{"columns":[{"name":"NO","type":"integer"},)"
                             R"({"name":"SHOPNM","type":"string"}],"rows":[)";

QByteArray rowsFrom(int first, int count)
{
    // The comma goes before a row, and only row 0 has none, so blocks sent one after the other
    // join up: rowsFrom(0, 2) ends in row 1 and rowsFrom(2, 1) begins with ",[2".
    QByteArray rows;
    for (int i = first; i < first + count; ++i)
        rows += (i ? "," : "") + QByteArray("[") + QByteArray::number(i) + ",\"매장 " + QByteArray::number(i) + "\"]";
    return rows;
}

// Waits on a server thread for what the test's side does, within a bound.
bool waitFor(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asked once more after the deadline, so a condition that came true during the last sleep
    // still counts.
    return condition();
}

// The main window as a server call reaches it: it keeps the rows that the
// working window was shown and, when told, answers Cancel once rows came.
class FakeMainWindow : public QObject, public vrn::WindowMessageHandler
{
public:
    FakeMainWindow()
        : handle(vrn::registerWindow(this, this))
    {
        vrn::setMainWindowHandle(handle);
    }
    // The window lives on a slot's stack, so its handle is withdrawn before the object is gone.
    ~FakeMainWindow() override { vrn::setMainWindowHandle(0); }

    vrn::LResult handleWindowMessage(quint32 message, vrn::WParam wParam, vrn::LParam lParam) override
    {
        if (message != ShellMessage::Working)
            return 0;
        // A later progress below 100 clears the flag again, so it reflects the latest progress
        // message.
        if (wParam == WorkingRequest::WorkProgress)
            ended = lParam >= 100;
        if (wParam != WorkingRequest::TransferRows)
            return 0;
        shownRows = lParam;
        // The 1 is the Cancel answer. A message that reports no rows yet is answered with 0, so
        // the call is cancelled only after rows have arrived.
        return cancelOnRows && lParam > 0 ? 1 : 0;
    }

    vrn::WindowHandle handle;
    bool cancelOnRows = false;
    // Atomic because a provider polls it from a server thread. The start value -1 differs from a
    // report of 0 rows.
    std::atomic<qint64> shownRows = -1;
    bool ended = false;
};

// A stand-in server whose OpenData answer the test writes piece by piece.
class StandIn
{
public:
    using Provider = std::function<bool(size_t offset, httplib::DataSink &sink)>;

    StandIn()
    {
        // The pattern captures the method name from the path. OpenProc gets a fixed short answer;
        // other names get the provider's chunks.
        m_server.Post(R"(/datasnap/rest/TServerMethods/(\w+))", [this](const httplib::Request &req, httplib::Response &res) {
            if (req.matches[1] == "OpenProc") {
                // Counted as soon as the request is in, which is what the provider in
                // callMeanwhile waits for.
                ++procCalls;
                res.set_content(R"({"result":["P_OUT=2",1]})", "application/json");
                return;
            }
            Provider provider;
            {
                // The lock covers only the copying. The copy then runs without it, so answer() can
                // install the next provider while an older one is still waiting, and a step
                // counter inside the lambda starts from 0 for each request.
                std::lock_guard lock(m_mutex);
                provider = m_provider;
            }
            res.set_chunked_content_provider("application/json", provider);
        });
        // Binding before the thread starts means that the port is known when the constructor
        // returns; init puts it into the connection at once.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~StandIn()
    {
        // Must come before stop and join: a provider still waiting for the flag would keep its
        // server thread, and with it the join, busy until its 10 seconds are over.
        release = true;
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }
    void answer(Provider provider)
    {
        std::lock_guard lock(m_mutex);
        m_provider = std::move(provider);
    }

    std::atomic<bool> release = false;
    std::atomic<int> procCalls = 0;

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    Provider m_provider;
    int m_port = 0;
};

QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    // A text of its own, so that a call which wrongly succeeds shows up as a readable mismatch.
    return QStringLiteral("(no error)");
}

} // namespace

class TestTableTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The server comes first because the connection needs its port.
        m_server = std::make_unique<StandIn>();
        m_connection = std::make_unique<vrn::SqlConnection>();
        m_connection->params().setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        m_connection->params().setValue(QStringLiteral("Port"), QString::number(m_server->port()));
        m_dspConn = std::make_unique<vrn::ProviderConnection>(m_connection.get());
        m_sysParams.setValue(QStringLiteral("COMPCD"), QStringLiteral("10"));
        m_sysParams.setValue(QStringLiteral("LANGCD"), QStringLiteral("2"));
        m_sysParams.setValue(QStringLiteral("USERID"), QStringLiteral("ADMIN"));
        m_common = m_library.create(&m_sysParams, m_dspConn.get());
    }
    void cleanup()
    {
        // The provider connection was built on a raw pointer to the SQL connection and so goes
        // before it. m_common was created with the provider connection and is not to be used until
        // the next init has replaced it.
        m_server.reset();
        m_dspConn.reset();
        m_connection.reset();
    }

    // The user-interface thread goes on with its events while the rows come:
    // the server sends the rest only once a timer there has ticked and the
    // working window has shown the rows so far.
    void eventsRunDuringTheCall()
    {
        FakeMainWindow main;
        int ticks = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&ticks] { ++ticks; });
        probe.start(10);
        std::atomic<bool> sawEvents = false;
        // httplib calls the provider again and again until sink.done() or a false return. The
        // first call sends rows 0 to 999, the second waits and sends 1000 to 1999.
        m_server->answer([&, step = 0](size_t, httplib::DataSink &sink) mutable {
            const QByteArray part = step++ == 0 ? tableHead + rowsFrom(0, 1000) : QByteArray();
            if (!part.isEmpty()) {
                sink.write(part.constData(), size_t(part.size()));
                return true;
            }
            // On a timeout the rest is sent all the same, so the slot fails on sawEvents and does
            // not hang.
            sawEvents = waitFor([&] { return main.shownRows >= 1000; });
            const QByteArray rest = rowsFrom(1000, 1000) + "]}]}";
            sink.write(rest.constData(), size_t(rest.size()));
            sink.done();
            return true;
        });
        vrn::ClientDataSet rows;
        // No event loop has run since the timer was started, so a higher count afterwards can come
        // only from events handled during the call.
        const int ticksBefore = ticks;
        QCOMPARE(m_common->OpenProcToDataSet(&rows, QStringLiteral("P"), QString()), QStringLiteral("P_OUT=1"));
        QVERIFY(sawEvents);
        QVERIFY(ticks > ticksBefore);
        QVERIFY(main.ended);
        QCOMPARE(rows.recordCount(), 2000);
        QCOMPARE(rows.cell(1999, 1).toString(), QStringLiteral("매장 1999"));
    }

    // Cancel cuts a call whose server has gone silent: it fails with the
    // translated text, the dataset keeps the rows it had and none of the
    // new ones, and the next call goes out as usual.
    void cancelEndsTheCall()
    {
        FakeMainWindow main;
        vrn::ClientDataSet rows;
        m_server->answer([](size_t, httplib::DataSink &sink) {
            const QByteArray all = tableHead + rowsFrom(0, 3) + "]}]}";
            sink.write(all.constData(), size_t(all.size()));
            sink.done();
            return true;
        });
        // Fills the dataset with three rows, so that the cancelled call has something to leave in
        // place.
        m_common->OpenProcToDataSet(&rows, QStringLiteral("P"), QString());
        QCOMPARE(rows.recordCount(), 3);

        main.cancelOnRows = true;
        std::atomic<bool> *release = &m_server->release;
        m_server->answer([release](size_t offset, httplib::DataSink &sink) {
            if (offset == 0) {
                const QByteArray part = tableHead + rowsFrom(0, 500);
                sink.write(part.constData(), size_t(part.size()));
                return true;
            }
            // Sends nothing more and keeps the connection open. The client therefore cannot end by
            // itself through a finished or broken answer while this waits.
            waitFor([release] { return release->load(); });
            return false;
        });
        QCOMPARE(errorOf([&] { m_common->OpenProcToDataSet(&rows, QStringLiteral("P"), QString()); }),
                 m_common->GetText(QStringLiteral("MSG_CALLCANCELLED")));
        QCOMPARE(m_common->GetText(QStringLiteral("MSG_CALLCANCELLED")),
                 QStringLiteral("The query was cancelled. The rows received are not shown."));
        QCOMPARE(rows.recordCount(), 3);
        QCOMPARE(rows.cell(2, 1).toString(), QStringLiteral("매장 2"));
        QVERIFY(main.ended);
        // Lets the silent provider return, so that its server thread is free again.
        m_server->release = true;

        main.cancelOnRows = false;
        m_server->answer([](size_t, httplib::DataSink &sink) {
            const QByteArray all = tableHead + rowsFrom(0, 2) + "]}]}";
            sink.write(all.constData(), size_t(all.size()));
            sink.done();
            return true;
        });
        m_common->OpenProcToDataSet(&rows, QStringLiteral("P"), QString());
        // Two rows, neither 3 nor 5: a completed call replaces the old rows and does not add to
        // them.
        QCOMPARE(rows.recordCount(), 2);
    }

    // A connection cut in the middle fails the call and shows no row.
    void cutInTheMiddle()
    {
        FakeMainWindow main;
        m_server->answer([](size_t offset, httplib::DataSink &sink) {
            // Returning false drops the connection without the closing chunk, so the client can
            // tell the answer is incomplete although 5000 whole rows came.
            if (offset > 0)
                return false;
            const QByteArray part = tableHead + rowsFrom(0, 5000);
            sink.write(part.constData(), size_t(part.size()));
            return true;
        });
        vrn::ClientDataSet rows;
        const QString error = errorOf([&] { m_common->OpenProcToDataSet(&rows, QStringLiteral("P"), QString()); });
        // Only the prefix is compared; the text after it is left open.
        QVERIFY2(error.startsWith(QStringLiteral("Socket error: ")), qPrintable(error));
        QCOMPARE(rows.recordCount(), 0);
    }

    // A call that the user interface makes while rows come (a timer) goes
    // out on a connection of its own and does not disturb the transfer.
    void callMeanwhile()
    {
        FakeMainWindow main;
        QString meanwhile;
        // With no event loop running yet, the timer fires only when OpenProcToDataSet handles
        // events, in the middle of the transfer.
        QTimer::singleShot(0, [&] { meanwhile = m_common->RunProc(QStringLiteral("PKG_X.PROC_SAVE"), QString()); });
        m_server->answer([&, step = 0](size_t, httplib::DataSink &sink) mutable {
            if (step++ == 0) {
                const QByteArray part = tableHead + rowsFrom(0, 10);
                sink.write(part.constData(), size_t(part.size()));
                return true;
            }
            // Holds back the last ten rows until the other request has reached the server, which
            // makes the two calls overlap for certain.
            waitFor([calls = &m_server->procCalls] { return *calls > 0; });
            const QByteArray rest = rowsFrom(10, 10) + "]}]}";
            sink.write(rest.constData(), size_t(rest.size()));
            sink.done();
            return true;
        });
        vrn::ClientDataSet rows;
        m_common->OpenProcToDataSet(&rows, QStringLiteral("P"), QString());
        // The table's answer carries P_OUT=1 and this one P_OUT=2, so mixed-up answers would be
        // noticed.
        QCOMPARE(meanwhile, QStringLiteral("P_OUT=2"));
        QCOMPARE(rows.recordCount(), 20);
    }

private:
    std::unique_ptr<StandIn> m_server;
    std::unique_ptr<vrn::SqlConnection> m_connection;
    std::unique_ptr<vrn::ProviderConnection> m_dspConn;
    vrn::NameValueList m_sysParams;
    vrn::test::CommonLibrary m_library;
    ICommon *m_common = nullptr;
};

QTEST_MAIN(TestTableTransfer)
#include "tst_tabletransfer.moc"

// The data grid with 1,000,000 rows of 10 columns, offscreen, against bare
// forms of the same work in the same run:
//
// 1. Scrolling: page-down steps, each rendered into a picture with grab(), in
//    frames a second, against a bare QTableView over a trivial model of the
//    same rows at the same size.
// 2. Loading: the sign-in's Common.dll reads "PKG_FPS05165.PROC_OPEN_BIGSALE"
//    (P_ROWS=1000000) into a client dataset with OpenProcToDataSet, as the
//    module does, and a data grid shows it; against the same request sent by
//    a bare client that receives the answer's bytes and parses them with a
//    bare JSON parse (QJsonDocument, and simdjson's DOM). The server makes the
//    rows anew for each call, for both alike. The client's own share apart:
//    the answer's bytes, recorded once, are replayed at once from a loopback
//    port to the shell and to the bare parses alike, and a bare receive of
//    the server's answer without a parse gives the server's share.
#include "AppServerProcess.h"
#include "Median.h"
#include "ShellSession.h"
#include "UICommon.h"
#include "UMain.h"
#include "UWorking.h"

#include <ClientDataSet.h>
#include <DataGrid.h>
#include <DataSet.h>
#include <Exception.h>
#include <FontSubstitutions.h>
#include <SqlConnection.h>

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <simdjson.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int rowCount = 1'000'000;
constexpr int scrollRounds = 5;
constexpr int stepsPerRound = 100;
constexpr int loadRounds = 3;
// Shared by both views so that they paint the same area; secondsPerFrame also checks the pictures'
// width against it.
const QSize viewSize(1280, 800);

// Builds the same rows on each run from a fixed seed. The integer cells are qint64, and the order
// of the cells in the append below has to match the order of the fields.
vrn::DataSet makeRows()
{
    QStringList shops, goods;
    for (int i = 0; i < 40; ++i)
        shops.append(QStringLiteral("매장 %1").arg(i, 3, 10, QLatin1Char('0')));
    for (int i = 0; i < 5000; ++i)
        goods.append(QStringLiteral("상품 %1").arg(i));
    const QList<vrn::FieldDef> fields{
        {QStringLiteral("SHOPNM"), vrn::FieldType::String},   {QStringLiteral("GOODSNM"), vrn::FieldType::String},
        {QStringLiteral("QTY"), vrn::FieldType::Integer},     {QStringLiteral("PRICE"), vrn::FieldType::Float},
        {QStringLiteral("SALEDT"), vrn::FieldType::DateTime}, {QStringLiteral("MEMO"), vrn::FieldType::String},
        {QStringLiteral("CODE"), vrn::FieldType::Integer},    {QStringLiteral("UNIT"), vrn::FieldType::String},
        {QStringLiteral("AMOUNT"), vrn::FieldType::Integer},  {QStringLiteral("USEYN"), vrn::FieldType::String}};
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    QList<vrn::DataRow> rows;
    rows.reserve(rowCount);
    quint32 seed = 20240101;
    // A linear congruential generator modulo 2^32 by unsigned wrap-around; the weak low eight bits
    // are shifted out, leaving 24 bits.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < rowCount; ++i) {
        rows.append({shops.at(int(next() % 40)), goods.at(int(next() % 5000)), qint64(next() % 100000),
                     double(next() % 1000000) / 100.0, start.addSecs(qint64(next() % 31'536'000)), QString(),
                     qint64(i), QStringLiteral("EA"), qint64(next() % 1000000),
                     next() % 2 ? QStringLiteral("Y") : QStringLiteral("N")});
    }
    return vrn::DataSet(fields, rows);
}

// The least a table view needs: the cells as they are, held as lists of
// values made once, the field names as headers.
class TrivialModel : public QAbstractTableModel
{
public:
    // QList shares its data implicitly, so taking the fields and rows copies no row.
    explicit TrivialModel(const vrn::DataSet &data)
        : m_fields(data.fields())
        , m_rows(data.rows())
    {
    }

    // A valid parent means a cell, and cells of a table have no children, hence 0. The same goes
    // for the columns.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(m_fields.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Roles other than the display text get an invalid variant, which leaves the view to its
        // own defaults for font, colour and alignment.
        return role == Qt::DisplayRole ? m_rows.at(index.row()).at(index.column()) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        // Rows are numbered from 1 in the vertical header.
        return orientation == Qt::Horizontal ? QVariant(m_fields.at(section).name) : QVariant(section + 1);
    }

private:
    // Both lists are const, so the model has no changes to signal to its view.
    const QList<vrn::FieldDef> m_fields;
    const QList<vrn::DataRow> m_rows;
};

// Page-down steps from the top, each painted into a picture of the whole
// widget; seconds a frame.
double secondsPerFrame(QWidget *widget, QTableView *view)
{
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(0);
    // Lets pending layout and the jump back to the top finish before the clock starts.
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    qint64 pixels = 0;
    for (int i = 0; i < stepsPerRound; ++i) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // grab() paints at once, without waiting for the event loop, so each step costs one full
        // picture. The widths are summed for the check below.
        pixels += widget->grab().width();
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // 100 steps at 1280 pixels must add up to 128,000; a scale factor other than 1 would change
    // the sum. A bar still at 0 means that the steps moved nothing. Either way the figure would be
    // meaningless, so it is refused.
    if (pixels != qint64(stepsPerRound) * viewSize.width() || bar->value() == 0)
        throw vrn::Exception(QStringLiteral("the view did not scroll and paint"));
    return seconds / stepsPerRound;
}

void benchScrolling()
{
    // Declared before the grid, which gets a pointer to it, so it is destroyed after the grid.
    const vrn::DataSet data = makeRows();

    vrn::DataGrid grid;
    grid.setDataSet(const_cast<vrn::DataSet *>(&data));
    grid.resize(viewSize);
    grid.show();

    // setModel does not take ownership, so the model is declared before its view and outlives it.
    TrivialModel model(data);
    QTableView bare;
    bare.setModel(&model);
    bare.resize(viewSize);
    bare.show();
    QCoreApplication::processEvents();
    if (grid.view()->model()->rowCount() != rowCount || bare.model()->rowCount() != rowCount)
        throw vrn::Exception(QStringLiteral("the views do not hold every row"));

    // One pass of each view to warm up, its figures thrown away.
    secondsPerFrame(&grid, grid.view());
    secondsPerFrame(&bare, &bare);
    std::vector<double> ours, theirs;
    for (int r = 0; r < scrollRounds; ++r) {
        // The order swaps from round to round, so that a drift in the machine's speed does not
        // favour one side.
        if (r % 2) {
            theirs.push_back(secondsPerFrame(&bare, &bare));
            ours.push_back(secondsPerFrame(&grid, grid.view()));
        } else {
            ours.push_back(secondsPerFrame(&grid, grid.view()));
            theirs.push_back(secondsPerFrame(&bare, &bare));
        }
    }
    // The median is taken over seconds a frame and then inverted: 0.005 s becomes 200 fps.
    const double gridFps = 1.0 / Median(ours);
    const double bareFps = 1.0 / Median(theirs);
    std::printf("Scrolling %d rows x %d columns at %dx%d, page down and grab(), %d rounds of %d steps, medians\n",
                data.recordCount(), data.fieldCount(), viewSize.width(), viewSize.height(), scrollRounds,
                stepsPerRound);
    // This is a ratio of frame rates, so a higher one is better for the grid, while the loading
    // ratios further down compare times and are better when low.
    std::printf("%-34s grid %8.1f fps   bare QTableView %8.1f fps   ratio %5.2f (grid / bare)\n", "page down",
                gridFps, bareFps, gridFps / bareFps);
}

// Returns a connected blocking socket that the caller has to close; if the connection fails, it is
// closed here before the throw.
int connectTo(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Switches off Nagle's algorithm, so that a small last piece of a request is not held back for
    // an acknowledgement.
    const int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    if (::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(s);
        throw vrn::Exception(QStringLiteral("cannot connect to port %1").arg(port));
    }
    return s;
}

// One request on a connection of its own, the whole answer read back, its
// head included.
QByteArray bareExchange(int port, const QByteArray &request)
{
    const int s = connectTo(port);
    // Closes the socket on every way out, the throws below included.
    const auto closeIt = qScopeGuard([s] { ::close(s); });
    for (qsizetype sent = 0; sent < request.size();) {
        // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return, where SIGPIPE would end the process.
        const ssize_t n = ::send(s, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            throw vrn::Exception(QStringLiteral("send failed"));
        sent += n;
    }
    QByteArray answer(1 << 20, Qt::Uninitialized);
    qsizetype filled = 0;
    // Stays 0 until the head is complete, then holds the size of head and body together.
    qsizetype total = 0;
    for (;;) {
        if (total == 0) {
            // Searches the filled part alone, since the rest of the buffer is uninitialized.
            const qsizetype end = QByteArrayView(answer.constData(), filled).indexOf("\r\n\r\n");
            if (end >= 0) {
                // Header names may come in any case, so a lower-cased copy of the head is
                // searched. Lower-casing bytes keeps the length, so the offset fits the original
                // as well, and as the view stops before the blank line, nothing in the body can
                // match.
                const qsizetype at = QByteArrayView(answer.constData(), end).toByteArray().toLower().indexOf(
                    "\r\ncontent-length:");
                if (at < 0)
                    throw vrn::Exception(QStringLiteral("an answer without Content-Length"));
                // 17 is the length of the line break and "content-length:" together, and strtoll
                // skips the space after it. A head ending at 120 with a length of 500 gives 120 +
                // 4 + 500 = 624.
                total = end + 4 + std::strtoll(answer.constData() + at + 17, nullptr, 10);
                // One resize to the final size spares the large answer repeated growth while it is
                // received.
                if (total > answer.size())
                    answer.resize(total);
            }
        }
        if (total > 0 && filled >= total)
            break;
        // Reached when the head alone fills the buffer: once total is known, the buffer holds at
        // least that much and the loop has ended before it is full.
        if (filled == answer.size())
            answer.resize(answer.size() * 2);
        const ssize_t n = ::recv(s, answer.data() + filled, size_t(answer.size() - filled), 0);
        // 0 is a close by the peer before the answer was whole, a negative value an error.
        if (n <= 0)
            throw vrn::Exception(QStringLiteral("the server closed the connection"));
        filled += n;
    }
    if (!answer.startsWith("HTTP/1.1 200 "))
        throw vrn::Exception(QStringLiteral("the server refused: %1").arg(QString::fromUtf8(answer.left(300))));
    // The buffer can be larger than the answer, and its unused end must not pass for part of the
    // body.
    answer.truncate(total);
    return answer;
}

// The body of one exchange.
QByteArray bareCall(int port, const QByteArray &request)
{
    const QByteArray answer = bareExchange(port, request);
    // The blank line is sure to be found, as bareExchange does not return an answer before it has
    // seen it.
    const qsizetype bodyAt = answer.indexOf("\r\n\r\n") + 4;
    return answer.sliced(bodyAt);
}

// Answers every request on a loopback port at once with one recorded answer,
// so that a load from it costs the client's side alone: the receive, the
// parse and the load, without the server making the rows. A thread per
// connection, so a client that keeps its connection holds up no other.
class ReplayServer
{
public:
    explicit ReplayServer(QByteArray answer)
        : m_answer(std::move(answer))
    {
        // The port is left at 0, so the system picks a free one, and getsockname reads back which.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &length) != 0) {
            ::close(m_listener);
            // The destructor does not run for an object whose constructor throws, which is why the
            // listener is closed right before.
            throw vrn::Exception(QStringLiteral("the replay server cannot listen"));
        }
        m_port = ntohs(addr.sin_port);
        // Started in the body and not in the initializer list: the mutex and the vectors that
        // acceptAll uses are declared after m_acceptor and would not exist yet.
        m_acceptor = std::thread([this] { acceptAll(); });
    }
    ~ReplayServer()
    {
        // Ends the blocked accept and every connection's blocked receive.
        ::shutdown(m_listener, SHUT_RDWR);
        // Joined first, so that no connection or thread is added while the lists are walked below.
        m_acceptor.join();
        {
            const std::lock_guard lock(m_mutex);
            for (const int s : m_connections)
                ::shutdown(s, SHUT_RDWR);
        }
        for (std::thread &connection : m_threads)
            connection.join();
        // The descriptors are closed after their threads have ended; closed earlier, a number
        // could be given out again while a thread still reads from it.
        for (const int s : m_connections)
            ::close(s);
        ::close(m_listener);
    }
    ReplayServer(const ReplayServer &) = delete;
    ReplayServer &operator=(const ReplayServer &) = delete;

    int port() const { return m_port; }

private:
    void acceptAll()
    {
        for (;;) {
            const int s = ::accept(m_listener, nullptr, nullptr);
            // Also the regular end of the thread, once the destructor has shut the listener down.
            if (s < 0)
                return;
            const int on = 1;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            const std::lock_guard lock(m_mutex);
            // Recorded before its thread starts, so that the destructor can find the socket and
            // end that thread's blocked receive.
            m_connections.push_back(s);
            m_threads.emplace_back([this, s] { answerAll(s); });
        }
    }

    // Each request read whole (its head and its Content-Length of body),
    // then the recorded answer sent, until the client closes.
    void answerAll(int s) const
    {
        // Keeps bytes that arrived beyond the current request; they are the start of the next one.
        // The threads share nothing here but m_answer, which does not change, so no lock is taken.
        QByteArray pending;
        char buffer[1 << 16];
        for (;;) {
            qsizetype end = pending.indexOf("\r\n\r\n");
            while (end < 0) {
                const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                pending.append(buffer, n);
                end = pending.indexOf("\r\n\r\n");
            }
            const qsizetype at = pending.first(end).toLower().indexOf("\r\ncontent-length:");
            // A request without Content-Length counts as having no body. A head ending at 150 with
            // a length of 90 gives 150 + 4 + 90 = 244 bytes to wait for.
            const qsizetype total =
                end + 4 + (at < 0 ? 0 : std::strtoll(pending.constData() + at + 17, nullptr, 10));
            while (pending.size() < total) {
                const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                pending.append(buffer, n);
            }
            pending.remove(0, total);
            // The answer goes out as recorded, whatever the request asked for.
            for (qsizetype sent = 0; sent < m_answer.size();) {
                const ssize_t n =
                    ::send(s, m_answer.constData() + sent, size_t(m_answer.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += n;
            }
        }
    }

    // Head and body together, so it can be sent without adding anything.
    const QByteArray m_answer;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    // A socket stays listed and open after its thread has ended, until the destructor closes it,
    // so no number in the list can belong to something else by then.
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
};

// Times a single run; the callers collect the rounds and take the medians.
double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e9;
}

void benchLoading()
{
    // Declared first and so destroyed last, after the session and the connections that use it.
    vrn::test::AppServerProcess server;
    if (!server.start())
        throw vrn::Exception(QStringLiteral("cannot start vrn-appserver: %1").arg(server.errorString()));
    TShellSession session(QStringLiteral("VRN_POS"));
    TFMain *main = session.SignIn(server, QStringLiteral("CASHIER1"), QStringLiteral("1234"));
    main->MDIManager->closeAllSubWindows();
    QCoreApplication::processEvents();

    const QString procName = QStringLiteral("PKG_FPS05165.PROC_OPEN_BIGSALE");
    const QString params = QStringLiteral("P_COMPCD=10,P_ROWS=%1").arg(rowCount);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("_parameters"),
                                                       QJsonArray{QStringLiteral("10"), QStringLiteral("1"),
                                                                  QStringLiteral("CASHIER1"), procName, params}}})
                                .toJson(QJsonDocument::Compact);
    // Written by hand to match what the shell sends for the same procedure and parameters. It
    // borrows the token of the signed-in session, so it has to be built after SignIn, and its
    // length is counted in bytes of the encoded body.
    const QByteArray request = "POST /datasnap/rest/TServerMethods/OpenData HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: application/json\r\nX-VRN-Session: "
        + main->SQLConn->sessionToken().toLatin1() + "\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;

    // Set by bareQtAt to the size of the body, without the head, for the printed heading.
    qint64 answerBytes = 0;
    // The server's answer recorded once, for the client's share below.
    ReplayServer replay(bareExchange(server.port(), request));
    vrn::SqlConnection *connection = main->SQLConn;
    // Kept so that shellAt can put the port back after a call to the replay server.
    const QString serverPort = connection->params().value(QStringLiteral("Port"));
    // The longest time the user-interface thread went without a timer tick
    // during a call, from a probe that ticks every 5 ms.
    std::vector<double> stalls;
    // Loads the rows through the shell from the given port and returns the seconds until the grid
    // shows them. The port is switched in the connection's own parameters, and the guard restores
    // it even if the call throws.
    const auto shellAt = [&](int port) {
        connection->params().setValue(QStringLiteral("Port"), QString::number(port));
        const auto restore = qScopeGuard([&] { connection->params().setValue(QStringLiteral("Port"), serverPort); });
        // Declared before the grid that shows it, so the grid is destroyed first.
        vrn::ClientDataSet rows;
        vrn::DataGrid grid;
        grid.resize(viewSize);
        grid.show();
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // restart() returns the milliseconds since the last tick and begins the next gap, so
            // gaps of 5, 80 and 6 leave 80.
            longest = std::max(longest, sinceTick.restart());
        });
        const double seconds = secondsOf([&] {
            sinceTick.start();
            probe.start(5);
            main->Common->OpenProcToDataSet(&rows, procName, params);
            // Counts the gap from the last tick to the end of the call. If the event loop did not
            // run at all, this makes the whole call one stall.
            longest = std::max(longest, sinceTick.elapsed());
            // Stopped before the grid gets the rows: filling and painting the grid belong to the
            // time returned, not to the stall.
            probe.stop();
            grid.setDataSet(&rows);
            QCoreApplication::processEvents();
        });
        stalls.push_back(double(longest) / 1e3);
        // Checked after the clock has stopped, so it adds nothing to the figure.
        if (rows.recordCount() != rowCount || grid.view()->model()->rowCount() != rowCount)
            throw vrn::Exception(QStringLiteral("the grid shows %1 rows").arg(grid.view()->model()->rowCount()));
        return seconds;
    };
    const auto shell = [&] { return shellAt(server.port()); };
    const auto bareReceive = [&](int port) {
        return secondsOf([&] {
            // A rough lower bound that needs no parse: each row takes at least one byte.
            if (bareCall(port, request).size() < rowCount)
                throw vrn::Exception(QStringLiteral("the bare receive got too short an answer"));
        });
    };
    const auto bareQtAt = [&](int port) {
        return secondsOf([&] {
            const QByteArray answer = bareCall(port, request);
            answerBytes = answer.size();
            const QJsonDocument document = QJsonDocument::fromJson(answer);
            // Qt's accessors give empty values for a missing key or a wrong type, so an answer of
            // another shape ends as 0 rows and throws here.
            if (document.object().value(QLatin1String("result")).toArray().at(1).toObject().value(QLatin1String("rows"))
                    .toArray().size() != rowCount)
                throw vrn::Exception(QStringLiteral("the bare parse found another row count"));
        });
    };
    const auto bareQt = [&] { return bareQtAt(server.port()); };
    // Kept across the calls, so that its buffers are reused. A parsed document lives in the parser
    // and is valid until the next parse.
    simdjson::dom::parser parser;
    const auto bareSimdAt = [&](int port) {
        return secondsOf([&] {
            const QByteArray answer = bareCall(port, request);
            // simdjson reads a little past the end of its input, so the body is copied into a
            // buffer with that padding; the copy is part of the time.
            const simdjson::padded_string padded(answer.constData(), size_t(answer.size()));
            const simdjson::dom::element document = parser.parse(padded);
            if (document["result"].at(1)["rows"].get_array().size() != size_t(rowCount))
                throw vrn::Exception(QStringLiteral("the bare parse found another row count"));
        });
    };
    const auto bareSimd = [&] { return bareSimdAt(server.port()); };

    // Warm-up calls whose times are thrown away. The two through the shell still add to stalls, so
    // with two more in each of three rounds the stall line covers 8 calls.
    shell();
    bareQt();
    bareSimd();
    shellAt(replay.port());
    bareSimdAt(replay.port());
    std::vector<double> ours, qt, simd, received, oursReplayed, qtReplayed, simdReplayed;
    // Each round runs all the forms one after another, so that slow spells of the machine spread
    // over them.
    for (int r = 0; r < loadRounds; ++r) {
        ours.push_back(shell());
        qt.push_back(bareQt());
        simd.push_back(bareSimd());
        received.push_back(bareReceive(server.port()));
        oursReplayed.push_back(shellAt(replay.port()));
        qtReplayed.push_back(bareQtAt(replay.port()));
        simdReplayed.push_back(bareSimdAt(replay.port()));
    }
    const double oursS = Median(ours);
    const double qtS = Median(qt);
    const double simdS = Median(simd);
    // Lowest and highest figure, from seconds to whole milliseconds: 0.412 and 0.455 give "412-455
    // ms". The list must not be empty, as both ends are dereferenced.
    const auto spread = [](const std::vector<double> &figures) {
        const auto [low, high] = std::minmax_element(figures.begin(), figures.end());
        return QStringLiteral("%1-%2 ms").arg(*low * 1e3, 0, 'f', 0).arg(*high * 1e3, 0, 'f', 0);
    };
    std::printf("\nLoading %s, P_ROWS=%d (%lld answer bytes), %d rounds, medians\n", qPrintable(procName), rowCount,
                answerBytes, loadRounds);
    std::printf("%-44s %8.0f ms\n", "OpenProcToDataSet into a grid, shown", oursS * 1e3);
    // Shell time over bare time: 900 ms against 600 ms prints 1.50.
    std::printf("%-44s %8.0f ms   ratio %5.2f (target <= 2)\n", "bare HTTP and QJsonDocument parse", qtS * 1e3,
                oursS / qtS);
    std::printf("%-44s %8.0f ms   ratio %5.2f (target <= 2)\n", "bare HTTP and simdjson DOM parse", simdS * 1e3,
                oursS / simdS);
    const double receivedS = Median(received);
    const double oursReplayedS = Median(oursReplayed);
    const double qtReplayedS = Median(qtReplayed);
    const double simdReplayedS = Median(simdReplayed);
    std::printf("The server's share: a bare receive of the answer, unparsed, %.0f ms (%s)\n", receivedS * 1e3,
                qPrintable(spread(received)));
    std::printf("The client's share: the same answer's bytes replayed at once from a loopback port\n");
    std::printf("%-44s %8.0f ms (%s)\n", "OpenProcToDataSet into a grid, shown", oursReplayedS * 1e3,
                qPrintable(spread(oursReplayed)));
    std::printf("%-44s %8.0f ms (%s)   ratio %5.2f (target <= 2)\n", "bare receive and QJsonDocument parse",
                qtReplayedS * 1e3, qPrintable(spread(qtReplayed)), oursReplayedS / qtReplayedS);
    std::printf("%-44s %8.0f ms (%s)   ratio %5.2f (target <= 2)\n", "bare receive and simdjson DOM parse",
                simdReplayedS * 1e3, qPrintable(spread(simdReplayed)), oursReplayedS / simdReplayedS);
    std::printf("Longest user-interface stall during OpenProcToDataSet, of %zu calls: %.0f ms (median %.0f ms, "
                "target <= 100)\n",
                stalls.size(), *std::max_element(stalls.begin(), stalls.end()) * 1e3, Median(stalls) * 1e3);

    // Cancel in the working window, pressed once the rows come: the time
    // from the click until the call has failed.
    std::vector<double> cancels;
    for (int r = 0; r < loadRounds; ++r) {
        vrn::ClientDataSet rows;
        QElapsedTimer sinceClick;
        QTimer press;
        // Runs on this same thread, from the event loop that turns while OpenProcToDataSet waits.
        QObject::connect(&press, &QTimer::timeout, [&] {
            TFWorking *working = main->WorkingWindow();
            // The clock is invalid until the first click, so the button is pressed once. A row
            // counter above 0 shows that the rows have begun to come, and the window may not exist
            // yet on early ticks.
            if (!sinceClick.isValid() && working && working->BtnCancel->isVisible()
                && connection->rowCounter() > 0) {
                // Started before the click, so that the button's own handling counts as well.
                sinceClick.start();
                working->BtnCancel->click();
            }
        });
        press.start(5);
        bool failed = false;
        try {
            main->Common->OpenProcToDataSet(&rows, procName, params);
        } catch (const vrn::Exception &) {
            failed = true;
        }
        // The call must have thrown, the click must have taken place, as a failure for another
        // reason proves nothing about Cancel, and no partial rows may be left in the dataset.
        if (!failed || !sinceClick.isValid() || rows.recordCount() != 0)
            throw vrn::Exception(QStringLiteral("Cancel did not end the call"));
        cancels.push_back(double(sinceClick.nsecsElapsed()) / 1e9);
    }
    std::printf("Cancel pressed while the rows come, until the call failed: %s, median %.0f ms (target <= 500)\n",
                qPrintable(spread(cancels)), Median(cancels) * 1e3);
}

int run()
{
    vrn::installFontSubstitutions();
    const QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program's name, so fewer than two means that none was given and
    // both parts run. "scroll" or "load" picks one, and both words together run both.
    const bool all = arguments.size() < 2;
    if (all || arguments.contains(QLatin1String("scroll")))
        benchScrolling();
    if (all || arguments.contains(QLatin1String("load")))
        benchLoading();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // run() is handed over and not called here, since it reads QCoreApplication::arguments() and
    // creates widgets, which need an application object first.
    return RunOffscreenBenchmark(argc, argv, run);
}

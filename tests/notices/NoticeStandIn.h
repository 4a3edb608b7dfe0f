#pragma once

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A stand-in application server for the notice procedures: answers each
// procedure with the table the test set (an empty one otherwise), records
// every call as "<procedure> <parameters> <session>", can fail one
// procedure, can hold the calls of one procedure until released, and can
// answer one procedure a blank every 100 ms, for a minute, before its table.
// Listens on the port given, or on any free one.
class TNoticeStandIn
{
public:
    explicit TNoticeStandIn(int port = 0)
    {
        m_server.Post(R"(/datasnap/rest/TServerMethods/(\w+))",
                      [this](const httplib::Request &req, httplib::Response &res) { answer(req, res); });
        m_port = port > 0 ? (m_server.bind_to_port("127.0.0.1", port) ? port : -1)
                          : m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (m_port > 0 && !m_server.is_running())
            std::this_thread::yield();
    }
    ~TNoticeStandIn()
    {
        m_stopping = true;
        release();
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }

    // Columns NOTICENO, TITLE, READCNT, UPDATEDT; one row a pair of read
    // count and stamp.
    void setRows(const QString &procName, const QList<std::pair<int, QString>> &rows)
    {
        QJsonArray values;
        int no = 0;
        for (const auto &[readCnt, stamp] : rows)
            values.append(QJsonArray{++no, QStringLiteral("title %1").arg(no), readCnt, stamp});
        const QJsonObject table{{"columns", QJsonArray{QJsonObject{{"name", "NOTICENO"}, {"type", "integer"}},
                                                       QJsonObject{{"name", "TITLE"}, {"type", "string"}},
                                                       QJsonObject{{"name", "READCNT"}, {"type", "integer"}},
                                                       QJsonObject{{"name", "UPDATEDT"}, {"type", "string"}}}},
                                {"rows", values}};
        std::lock_guard lock(m_mutex);
        m_tables[procName] = table;
    }
    void setFailing(const QString &procName)
    {
        std::lock_guard lock(m_mutex);
        m_failing = procName;
    }
    void trickle(const QString &procName)
    {
        std::lock_guard lock(m_mutex);
        m_trickled = procName;
    }
    void hold(const QString &procName)
    {
        std::lock_guard lock(m_mutex);
        m_held = procName;
        m_holding = false;
    }
    // Waits until a call of the held procedure has arrived.
    void waitUntilHolding()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_held.clear();
        m_changed.notify_all();
    }
    QStringList calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // The procedures called, in order.
    QStringList procedures()
    {
        QStringList names;
        for (const QString &call : calls())
            names.append(call.section(u' ', 0, 0));
        return names;
    }

private:
    void answer(const httplib::Request &req, httplib::Response &res)
    {
        const QJsonArray params =
            QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object().value(QLatin1String("_parameters")).toArray();
        const QString procName = params.at(3).toString();
        std::unique_lock lock(m_mutex);
        m_calls.append(QStringLiteral("%1 %2 %3").arg(procName, params.at(4).toString(),
                                                     QString::fromStdString(req.get_header_value("X-VRN-Session"))));
        if (!m_held.isEmpty() && procName == m_held) {
            m_holding = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this, &procName] { return m_held != procName; });
        }
        if (procName == m_failing) {
            res.status = 500;
            res.set_content(R"({"error":"ORA-20001: [MSG_ERR] failed"})", "application/json");
            return;
        }
        QJsonObject table = m_tables.value(procName);
        if (table.isEmpty())
            table = QJsonObject{{"columns", QJsonArray{}}, {"rows", QJsonArray{}}};
        const std::string body =
            QJsonDocument(QJsonObject{{"result", QJsonArray{params.at(4), table}}}).toJson().toStdString();
        if (procName != m_trickled) {
            res.set_content(body, "application/json");
            return;
        }
        // Leading blanks keep the JSON valid; the client never waits a
        // whole read time-out for the next byte.
        res.set_chunked_content_provider("application/json", [this, body](size_t offset, httplib::DataSink &sink) {
            constexpr size_t blanks = 600;
            if (offset >= blanks || m_stopping) {
                sink.write(body.data(), body.size());
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return sink.write(" ", 1);
        });
    }

    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_calls;
    QHash<QString, QJsonObject> m_tables;
    QString m_failing;
    QString m_held;
    QString m_trickled;
    std::atomic<bool> m_stopping = false;
    bool m_holding = false;
    int m_port = 0;
};

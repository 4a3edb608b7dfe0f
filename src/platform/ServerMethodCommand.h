#pragma once

#include "vrnplatform_export.h"

#include "CommandParameter.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace vrn {

class AnswerReader;
class SqlConnection;

// The command type of a call of a method of the server class.
inline constexpr char serverMethodCommandType[] = "DataSnap.ServerMethod";

// A call of one server method ("TServerMethods.OpenData") on a connection:
// prepared once, then executed as often as needed with its parameters set by
// position; the outputs come back in the same parameters.
class VRNPLATFORM_EXPORT ServerMethodCommand
{
public:
    explicit ServerMethodCommand(SqlConnection *connection);
    ~ServerMethodCommand();

    ServerMethodCommand(const ServerMethodCommand &) = delete;
    ServerMethodCommand &operator=(const ServerMethodCommand &) = delete;

    SqlConnection *connection() const { return m_connection; }

    const QString &commandType() const { return m_commandType; }
    void setCommandType(const QString &type);
    const QString &text() const { return m_text; }
    void setText(const QString &text);

    // Lays out the method's parameters; raises for another command type or
    // a method that the server class does not have. Preparing a prepared
    // command does nothing.
    void prepare();
    bool isPrepared() const { return m_prepared; }
    // How often the command went through a preparation.
    int prepareCount() const { return m_prepareCount; }

    int parameterCount() const { return int(m_parameters.size()); }
    // Raises for a position the method does not have.
    CommandParameter &parameter(int position);

    // Frees what was handed over with freeOnExecute, sends the inputs and
    // fills the outputs. Raises the server's or the network's error text.
    void execute();

    // The signature that came with the last answer's bytes; empty when none.
    const QByteArray &answerSignature() const { return m_answerSignature; }

    // The object is freed at the next execution or with the command.
    void freeOnExecute(std::shared_ptr<void> object);
    // Objects waiting to be freed at the next execution.
    int ownedObjectCount() const { return int(m_freeOnExecute.size()); }

private:
    void readResults(AnswerReader &reader);

    SqlConnection *m_connection;
    QString m_commandType;
    QString m_text;
    QString m_serverClass;
    QString m_method;
    std::vector<CommandParameter> m_parameters;
    std::vector<std::shared_ptr<void>> m_freeOnExecute;
    QByteArray m_answerSignature;
    bool m_writes = false;
    bool m_prepared = false;
    int m_prepareCount = 0;
};

} // namespace vrn

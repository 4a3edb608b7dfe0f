/*
 * Calls the server's methods by filling a command's numbered parameters, executing it and reading
 * the answer from the positions after the inputs. Each operation keeps its own command, so a
 * result held by one is not disturbed by calling another. The five procedure operations share
 * executeProcedure for positions 0 to 4, and the two that return a dataset share openedTable.
 * FInstanceOwner is fixed at construction and decides whether a returned dataset or stream is left
 * with its command or handed to the caller.
 */
#include "UServerMethodsClient.h"

#include <DataSet.h>
#include <ServerMethodCommand.h>

#include <QIODevice>

// Ownership by the client is the default, so callers of this constructor must not delete what the
// operations return.
TServerMethodsClient::TServerMethodsClient(vrn::SqlConnection *ADBXConnection)
    : TServerMethodsClient(ADBXConnection, true)
{
}

TServerMethodsClient::TServerMethodsClient(vrn::SqlConnection *ADBXConnection, bool AInstanceOwner)
    : FDBXConnection(ADBXConnection)
    , FInstanceOwner(AInstanceOwner)
{
}

// The commands, created or not, and what they still own go with the client.
TServerMethodsClient::~TServerMethodsClient() = default;

// Returns the operation's command, making it on the first call. The field is passed by reference
// so that one routine serves all operations.
vrn::ServerMethodCommand &TServerMethodsClient::command(
    std::unique_ptr<vrn::ServerMethodCommand> &field, const char *text)
{
    if (!field) {
        auto created = std::make_unique<vrn::ServerMethodCommand>(FDBXConnection);
        created->setCommandType(QLatin1String(vrn::serverMethodCommandType));
        created->setText(QLatin1String(text));
        created->prepare();
        // Stored only once prepare() has succeeded: if it throws, the field stays empty and the
        // next call starts over instead of reusing a half-made command.
        field = std::move(created);
    }
    return *field;
}

// The order of the positions is the contract with the server method. Every input is written again
// on each call, so nothing from the previous call is sent by accident.
void TServerMethodsClient::executeProcedure(vrn::ServerMethodCommand &command,
                                            const QString &CompCD, const QString &LangCD,
                                            const QString &UserID, const QString &ProcName,
                                            const QString &ParamValue)
{
    command.parameter(0).setText(CompCD);
    command.parameter(1).setText(LangCD);
    command.parameter(2).setText(UserID);
    command.parameter(3).setText(ProcName);
    command.parameter(4).setText(ParamValue);
    command.execute();
}

// Takes the dataset out of the parameter and opens it before returning it; null when the server
// returned none. While open() runs the unique_ptr still owns the dataset, so an exception there
// frees it.
vrn::DataSet *TServerMethodsClient::openedTable(vrn::ServerMethodCommand &command, int position)
{
    std::unique_ptr<vrn::DataSet> table = command.parameter(position).takeTable();
    if (!table)
        return nullptr;
    table->open();
    vrn::DataSet *result = table.get();
    // Either the command keeps the dataset until its next execute, or release() gives it up and
    // the caller has to delete it. The raw pointer was saved above because both branches empty the
    // unique_ptr.
    if (FInstanceOwner)
        command.freeOnExecute(std::move(table));
    else
        table.release();
    return result;
}

QVariant TServerMethodsClient::ExecProc(const QString &CompCD, const QString &LangCD,
                                        const QString &UserID, const QString &ProcName,
                                        const QString &ParamValue)
{
    vrn::ServerMethodCommand &cmd = command(FExecProcCommand, "TServerMethods.ExecProc");
    executeProcedure(cmd, CompCD, LangCD, UserID, ProcName, ParamValue);
    return cmd.parameter(5).asVariant();
}

// ParamValue goes in and out: position 4 is sent, then read back after the call, while the return
// value comes from position 5. If the call throws, the caller's ParamValue is unchanged.
QVariant TServerMethodsClient::OpenProc(const QString &CompCD, const QString &LangCD,
                                        const QString &UserID, const QString &ProcName,
                                        QString &ParamValue)
{
    vrn::ServerMethodCommand &cmd = command(FOpenProcCommand, "TServerMethods.OpenProc");
    executeProcedure(cmd, CompCD, LangCD, UserID, ProcName, ParamValue);
    ParamValue = cmd.parameter(4).asText();
    return cmd.parameter(5).asVariant();
}

vrn::DataSet *TServerMethodsClient::OpenData(const QString &CompCD, const QString &LangCD,
                                             const QString &UserID, const QString &ProcName,
                                             QString &ParamValue)
{
    vrn::ServerMethodCommand &cmd = command(FOpenDataCommand, "TServerMethods.OpenData");
    executeProcedure(cmd, CompCD, LangCD, UserID, ProcName, ParamValue);
    ParamValue = cmd.parameter(4).asText();
    return openedTable(cmd, 5);
}

// Two results: the dataset at position 5, through the reference and possibly null, and the return
// value at position 6. ParamValue is input only here, so position 4 is not read back.
QVariant TServerMethodsClient::OpenDataSet(const QString &CompCD, const QString &LangCD,
                                           const QString &UserID, const QString &ProcName,
                                           const QString &ParamValue, vrn::DataSet *&DataSet)
{
    vrn::ServerMethodCommand &cmd = command(FOpenDataSetCommand, "TServerMethods.OpenDataSet");
    executeProcedure(cmd, CompCD, LangCD, UserID, ProcName, ParamValue);
    DataSet = openedTable(cmd, 5);
    return cmd.parameter(6).asVariant();
}

QIODevice *TServerMethodsClient::OpenDataToStream(const QString &CompCD, const QString &LangCD,
                                                  const QString &UserID, const QString &ProcName,
                                                  QString &ParamValue)
{
    vrn::ServerMethodCommand &cmd =
        command(FOpenDataToStreamCommand, "TServerMethods.OpenDataToStream");
    executeProcedure(cmd, CompCD, LangCD, UserID, ProcName, ParamValue);
    ParamValue = cmd.parameter(4).asText();
    std::unique_ptr<QIODevice> stream = cmd.parameter(5).takeStream();
    QIODevice *result = stream.get();
    // Same ownership rule as in openedTable, but the stream is passed on as it came, without being
    // opened here.
    if (FInstanceOwner)
        cmd.freeOnExecute(std::move(stream));
    else
        stream.release();
    return result;
}

// Has no language or procedure name, so it fills its own four positions, 0 to 3, and the answer
// follows at 4.
QVariant TServerMethodsClient::DownloadFile(const QString &CompCD, const QString &UserID,
                                            const QString &FileName, bool DownThumbNail)
{
    vrn::ServerMethodCommand &cmd = command(FDownloadFileCommand, "TServerMethods.DownloadFile");
    cmd.parameter(0).setText(CompCD);
    cmd.parameter(1).setText(UserID);
    cmd.parameter(2).setText(FileName);
    cmd.parameter(3).setBoolean(DownThumbNail);
    cmd.execute();
    return cmd.parameter(4).asVariant();
}

// Reads the existing command without creating one, so before the first DownloadFile the result is
// empty. The next DownloadFile reuses that command, so fetch the signature before downloading
// another file.
QByteArray TServerMethodsClient::DownloadFileSignature() const
{
    return FDownloadFileCommand ? FDownloadFileCommand->answerSignature() : QByteArray();
}

// Five inputs at 0 to 4, with the content as a variant at 3; the answer is at 5.
QVariant TServerMethodsClient::UploadFile(const QString &CompCD, const QString &UserID,
                                          const QString &FileName, const QVariant &v,
                                          bool CreateThumbNail)
{
    vrn::ServerMethodCommand &cmd = command(FUploadFileCommand, "TServerMethods.UploadFile");
    cmd.parameter(0).setText(CompCD);
    cmd.parameter(1).setText(UserID);
    cmd.parameter(2).setText(FileName);
    cmd.parameter(3).setVariant(v);
    cmd.parameter(4).setBoolean(CreateThumbNail);
    cmd.execute();
    return cmd.parameter(5).asVariant();
}

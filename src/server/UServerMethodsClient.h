#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class QIODevice;

namespace vrn {
class DataSet;
class ServerMethodCommand;
class SqlConnection;
} // namespace vrn

// The client of the server class "TServerMethods": one operation per server
// method, each on a command that is created and prepared on first use and
// reused by later calls. The client neither opens nor closes its connection.
//
// With instance owner on, a dataset or stream that an operation returns
// belongs to the client: it stays valid until the same operation is called
// again or the client is destroyed. With it off the caller frees it.
class TServerMethodsClient
{
public:
    explicit TServerMethodsClient(vrn::SqlConnection *ADBXConnection);
    TServerMethodsClient(vrn::SqlConnection *ADBXConnection, bool AInstanceOwner);
    virtual ~TServerMethodsClient();

    TServerMethodsClient(const TServerMethodsClient &) = delete;
    TServerMethodsClient &operator=(const TServerMethodsClient &) = delete;

    vrn::SqlConnection *DBXConnection() const { return FDBXConnection; }
    bool InstanceOwner() const { return FInstanceOwner; }

    QVariant ExecProc(const QString &CompCD, const QString &LangCD, const QString &UserID,
                      const QString &ProcName, const QString &ParamValue);
    QVariant OpenProc(const QString &CompCD, const QString &LangCD, const QString &UserID,
                      const QString &ProcName, QString &ParamValue);
    vrn::DataSet *OpenData(const QString &CompCD, const QString &LangCD, const QString &UserID,
                           const QString &ProcName, QString &ParamValue);
    QVariant OpenDataSet(const QString &CompCD, const QString &LangCD, const QString &UserID,
                         const QString &ProcName, const QString &ParamValue,
                         vrn::DataSet *&DataSet);
    QIODevice *OpenDataToStream(const QString &CompCD, const QString &LangCD,
                                const QString &UserID, const QString &ProcName,
                                QString &ParamValue);
    // The file's bytes as a QByteArray.
    QVariant DownloadFile(const QString &CompCD, const QString &UserID, const QString &FileName,
                          bool DownThumbNail);
    // The publisher's signature that came with the last DownloadFile's
    // bytes; empty when the server sent none.
    QByteArray DownloadFileSignature() const;
    QVariant UploadFile(const QString &CompCD, const QString &UserID, const QString &FileName,
                        const QVariant &v, bool CreateThumbNail);

protected:
    vrn::SqlConnection *FDBXConnection;
    bool FInstanceOwner;

    std::unique_ptr<vrn::ServerMethodCommand> FExecProcCommand;
    std::unique_ptr<vrn::ServerMethodCommand> FOpenProcCommand;
    std::unique_ptr<vrn::ServerMethodCommand> FOpenDataCommand;
    std::unique_ptr<vrn::ServerMethodCommand> FOpenDataSetCommand;
    std::unique_ptr<vrn::ServerMethodCommand> FOpenDataToStreamCommand;
    std::unique_ptr<vrn::ServerMethodCommand> FDownloadFileCommand;
    std::unique_ptr<vrn::ServerMethodCommand> FUploadFileCommand;

private:
    vrn::ServerMethodCommand &command(std::unique_ptr<vrn::ServerMethodCommand> &field,
                                      const char *text);
    // Positions 0 to 4 of the five procedure methods, then the call.
    static void executeProcedure(vrn::ServerMethodCommand &command, const QString &CompCD,
                                 const QString &LangCD, const QString &UserID,
                                 const QString &ProcName, const QString &ParamValue);
    vrn::DataSet *openedTable(vrn::ServerMethodCommand &command, int position);
};

/*
 * Builds a server's procedure layer in the test process: a demo database copy, a file store in a
 * temporary folder and a registry holding the procedure groups. run and errorOf send a call
 * through the registry, while exec and scalar go straight to the database, so a test can set up or
 * inspect what a procedure sees.
 */
#include "ProcedureFixture.h"

#include "BigSaleProcedures.h"
#include "BookmarkProcedures.h"
#include "DemoData.h"
#include "GridInfoProcedures.h"
#include "MenuProcedures.h"
#include "NoticeProcedures.h"
#include "NoticeProgramProcedures.h"
#include "PasswordProcedures.h"
#include "ShopProcedures.h"
#include "SignInProcedures.h"
#include "StartUpProcedures.h"

#include <Exception.h>

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace vrn::appserver;

ProcedureFixture::ProcedureFixture()
{
    if (!m_dir.isValid())
        throw vrn::Exception(QStringLiteral("No temporary folder for the test files"));
    // The order counts: Database takes its settings from m_testDatabase, and prepare needs both
    // the database and the file store.
    m_testDatabase = TestDatabase::demoCopy();
    m_files = std::make_unique<FileStore>(m_dir.filePath(QStringLiteral("files")));
    m_database = std::make_unique<Database>(m_testDatabase->settings());
    DemoData::prepare(*m_database, *m_files);
    SignInProcedures::registerAll(m_registry);
    PasswordProcedures::registerAll(m_registry);
    StartUpProcedures::registerAll(m_registry);
    MenuProcedures::registerAll(m_registry);
    BookmarkProcedures::registerAll(m_registry);
    NoticeProcedures::registerAll(m_registry);
    NoticeProgramProcedures::registerAll(m_registry);
    ShopProcedures::registerAll(m_registry);
    GridInfoProcedures::registerAll(m_registry);
    BigSaleProcedures::registerAll(m_registry);
}

ProcedureResult ProcedureFixture::run(const QString &proc, const QString &params, const QString &userId,
                                      const QString &compCd)
{
    ProcedureCall call;
    call.compCd = compCd;
    call.langCd = QStringLiteral("1");
    call.userId = userId;
    call.procName = proc;
    call.params.setCommaText(params);
    call.diskReserve = m_diskReserve;
    ProcedureResult result = m_registry.run(call, *m_database);
    // A streamed table's rows are looked at here, not written.
    if (result.table)
        result.table->readRows();
    return result;
}

QString ProcedureFixture::errorOf(const QString &proc, const QString &params, const QString &userId,
                                  const QString &compCd)
{
    // Only vrn::Exception becomes text here; an exception of another type passes through to the
    // test.
    try {
        run(proc, params, userId, compCd);
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

void ProcedureFixture::prepareAgain()
{
    // Works on the same database and files as the constructor did, so it meets whatever the test
    // has changed since.
    DemoData::prepare(*m_database, *m_files);
}

void ProcedureFixture::exec(const QString &sql)
{
    QSqlDatabase db = m_database->connection();
    Database::exec(db, sql);
}

QString ProcedureFixture::scalar(const QString &sql)
{
    QSqlDatabase db = m_database->connection();
    QSqlQuery q = Database::exec(db, sql);
    // A query without rows gives empty text, just as a null column does, so a test cannot tell the
    // two apart here.
    return q.next() ? q.value(0).toString() : QString();
}

#pragma once

#include "Database.h"
#include "FileStore.h"
#include "ProcedureRegistry.h"
#include "TestDatabase.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vrn::appserver {
class DiskReserve;
}

// A fresh copy of the demo database (see TestDatabase for where it lives) with every
// procedure of the server registered, for calling procedures without HTTP.
class ProcedureFixture
{
public:
    // Throws vrn::Exception when the database cannot be made.
    ProcedureFixture();

    vrn::appserver::Database &database() { return *m_database; }
    // The disk reserve the calls see, as the server methods give it; none
    // by default.
    void setDiskReserve(const vrn::appserver::DiskReserve *reserve) { m_diskReserve = reserve; }

    // Runs a procedure as the signed-in user userId of company compCd.
    vrn::appserver::ProcedureResult run(const QString &proc, const QString &params, const QString &userId,
                                        const QString &compCd = QStringLiteral("10"));
    // The error text of the call, "<no error>" when it succeeds.
    QString errorOf(const QString &proc, const QString &params, const QString &userId,
                    const QString &compCd = QStringLiteral("10"));
    // Prepares the database again, as a later start of the server does.
    void prepareAgain();
    // Runs a statement of the test's own on the database.
    void exec(const QString &sql);
    // The first column of the first row of a query, as text.
    QString scalar(const QString &sql);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_testDatabase;
    std::unique_ptr<vrn::appserver::FileStore> m_files;
    std::unique_ptr<vrn::appserver::Database> m_database;
    vrn::appserver::ProcedureRegistry m_registry;
    const vrn::appserver::DiskReserve *m_diskReserve = nullptr;
};

#pragma once

#include "Statement.h"

#include <QSqlQuery>
#include <QSqlRecord>

class QSqlDatabase;

namespace vrn::appserver {

// A statement through Qt SQL, for the databases other than SQLite.
class QtSqlStatement final : public Statement
{
public:
    // Throws vrn::Exception when the text does not prepare.
    QtSqlStatement(const QSqlDatabase &db, const QString &sql);

    void exec(const QVariantList &values) override;
    bool next() override;
    QVariant value(int column) const override;
    int numRowsAffected() const override;
    void finish() override;

    int columnCount() const override;
    QString columnName(int column) const override;
    QMetaType columnType(int column) const override;

    // Binds the values in order, a null QString as empty text and an
    // invalid QVariant as NULL.
    static void bindAll(QSqlQuery &query, const QVariantList &values);

private:
    QSqlQuery m_query;
    QSqlRecord m_record;
};

} // namespace vrn::appserver

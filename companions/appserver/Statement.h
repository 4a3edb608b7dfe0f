#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace vrn::appserver {

// A prepared statement kept on one thread's database connection, run again
// and again with new values. Values and column types read as Qt SQL's
// driver of the database gives them.
class Statement
{
public:
    virtual ~Statement() = default;

    // Binds the values in order (a null QString as empty text, an invalid
    // QVariant as NULL) and runs the statement up to its first row. Throws
    // vrn::Exception with the database's text on failure.
    virtual void exec(const QVariantList &values) = 0;
    // The next row, the first one after exec(); false after the last.
    virtual bool next() = 0;
    // A column of the current row; invalid when there is none.
    virtual QVariant value(int column) const = 0;
    virtual int numRowsAffected() const = 0;
    // Ends the run: the statement holds no read snapshot afterwards.
    virtual void finish() = 0;

    // The result's columns, known after exec().
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QMetaType columnType(int column) const = 0;
};

} // namespace vrn::appserver

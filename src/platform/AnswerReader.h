#pragma once

#include "vrnplatform_export.h"

#include "SqlConnection.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace vrn {

class DataSet;

// Reads a JSON answer {"result": [...]} as its bytes arrive: a table result
// row by row into its dataset, any other result as its own JSON text. What
// has been read is dropped, so that a table of any size costs its rows and
// one row in the making, never the whole body. Columns come before rows in
// the table form; rows that come first are held until the columns arrive.
class VRNPLATFORM_EXPORT AnswerReader : public SqlConnection::BodyReader
{
public:
    // tableAt[i]: whether result i is a table. where names the call in
    // error texts. rowCounter, when given, counts the rows as they complete.
    AnswerReader(std::vector<bool> tableAt, QString where, std::atomic<qint64> *rowCounter = nullptr);
    ~AnswerReader() override;

    AnswerReader(const AnswerReader &) = delete;
    AnswerReader &operator=(const AnswerReader &) = delete;

    // Raises for an answer that is not of the form.
    void read(const char *data, qsizetype size) override;
    // Raises when the answer ended before it was whole.
    void finish();

    // The results read, tables and others.
    int resultCount() const;
    // The JSON text of a result that is no table.
    QByteArray resultText(int position) const;
    // The table of a table result; null once taken.
    std::unique_ptr<DataSet> takeTable(int position);

private:
    struct Parser;
    std::unique_ptr<Parser> d;
};

} // namespace vrn

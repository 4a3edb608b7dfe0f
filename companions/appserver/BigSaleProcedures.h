#pragma once

#include <QtGlobal>

namespace vrn::appserver {

class ProcedureRegistry;
struct ProcedureCall;

// A large sales table made up on request for the grids of the daily sales
// screen: the same rows for the same row count on every call, ten columns of
// text, whole numbers, a fraction and a date, and no rows in the database.
class BigSaleProcedures
{
public:
    static constexpr int defaultRows = 1000;
    static constexpr int maxRows = 10000000;

    // What a row costs while the answer is built: in the table and as its
    // JSON text (measured: 1,000,000 rows by OpenData grow the server by
    // about 385 MiB, by OpenDataToStream, which holds the text three times
    // more, by about 805 MiB).
    static constexpr qint64 rowBytesInTable = 320;
    static constexpr qint64 rowBytesAsText = 140;

    // The rows a call of the procedure asks for, as far as it will make
    // them; 0 for a call of another procedure or one it refuses.
    static qint64 rowsAsked(const ProcedureCall &call);

    static void registerAll(ProcedureRegistry &registry);
};

} // namespace vrn::appserver

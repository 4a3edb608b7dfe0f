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

    // What a row costs while the stream of OpenDataToStream is built whole,
    // the table's text held with its base64 (measured when tables were
    // built whole too: 1,000,000 rows grew the server by about 805 MiB).
    // OpenData and OpenDataSet write each row as it is made and hold none.
    static constexpr qint64 rowBytesInTable = 320;
    static constexpr qint64 rowBytesAsText = 140;

    // The rows a call of the procedure asks for, as far as it will make
    // them; 0 for a call of another procedure or one it refuses.
    static qint64 rowsAsked(const ProcedureCall &call);

    static void registerAll(ProcedureRegistry &registry);
};

} // namespace vrn::appserver

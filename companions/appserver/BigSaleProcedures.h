#pragma once

namespace vrn::appserver {

class ProcedureRegistry;

// A large sales table made up on request for the grids of the daily sales
// screen: the same rows for the same row count on every call, ten columns of
// text, whole numbers, a fraction and a date, and no rows in the database.
class BigSaleProcedures
{
public:
    static constexpr int defaultRows = 1000;
    static constexpr int maxRows = 1000000;

    static void registerAll(ProcedureRegistry &registry);
};

} // namespace vrn::appserver

#pragma once

#include <QString>

namespace vrn::appserver {

class ProcedureRegistry;

// The procedures of the shop screens: the sales of a date range and the
// stock of the goods, each to read, save and delete.
class ShopProcedures
{
public:
    static void registerAll(ProcedureRegistry &registry);

    // A LIKE pattern that finds text anywhere, with '!' as the escape
    // character so that "%" and "_" in the text stand for themselves;
    // ASCII letters in upper case, as SQL UPPER() folds them in every database.
    static QString containsPattern(const QString &text);
};

} // namespace vrn::appserver

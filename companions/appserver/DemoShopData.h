#pragma once

class QSqlDatabase;

namespace vrn::appserver {

// Demo data of the shops: the shops themselves, the users' notices, and
// the stock and recent sales of every shop, dated back from today.
class DemoShopData
{
public:
    static void seed(QSqlDatabase &db);
};

} // namespace vrn::appserver

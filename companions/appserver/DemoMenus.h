#pragma once

class QSqlDatabase;

namespace vrn::appserver {

// Demo data of the menus: the program catalogue with its command buttons,
// the POS and ERP menu trees of both companies, their grants and recent
// programs.
class DemoMenus
{
public:
    static void seed(QSqlDatabase &db);
};

} // namespace vrn::appserver

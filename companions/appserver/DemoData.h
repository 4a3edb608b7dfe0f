#pragma once

namespace vrn::appserver {

class Database;
class FileStore;

// The schema of the server's database and the demo data of a first start.
class DemoData
{
public:
    // Creates missing tables; when the company table is empty, fills it with
    // the demo companies, users and settings, and when the program catalogue
    // is empty, adds the demo programs, menus, shops, notices, stock and
    // sales and the demo users still missing, each in one transaction. Puts
    // the demo files into the store when they are missing. When the store
    // holds download-list.tsv, the download list of every company becomes
    // its rows, at every start.
    static void prepare(Database &database, const FileStore &store);
    // Creates the missing tables and indexes only.
    static void createSchema(Database &database);
};

} // namespace vrn::appserver

#pragma once

namespace vrn::appserver {

class Database;
class FileStore;

// The schema of the server's database and the demo data of a first start.
class DemoData
{
public:
    // Creates missing tables; when the company table is empty, fills every
    // table with the demo company, users and settings in one transaction.
    // Puts the demo files into the store when they are missing.
    static void prepare(Database &database, const FileStore &store);
};

} // namespace vrn::appserver

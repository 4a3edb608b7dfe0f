#pragma once

#include <QString>

#include <QtGlobal>

namespace vrn::appserver {

// The room kept free on the file system of the server's data folder (the
// SQLite database, its write-ahead log and the file store), so that a full
// disk still leaves deletes, sign-ins and sessions room to write: calls that
// add content (saves, uploads) are refused once less than the reserve is
// free. A reserve of 0 refuses nothing.
class DiskReserve
{
public:
    static constexpr qint64 defaultBytes = 64LL << 20;

    DiskReserve(QString folder, qint64 reserveBytes);

    const QString &folder() const { return m_folder; }
    qint64 reserveBytes() const { return m_reserveBytes; }
    // Bytes free for this process on the folder's file system; -1 when it
    // cannot be told.
    qint64 freeBytes() const;
    // False when content may not grow now.
    bool hasRoom() const;

private:
    QString m_folder;
    qint64 m_reserveBytes;
};

} // namespace vrn::appserver

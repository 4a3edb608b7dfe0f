#pragma once

#include "vrnplatform_export.h"

#include <QList>
#include <QPair>
#include <QString>

namespace vrn {

// A settings file in the Windows INI layout ("[Section]" headers, key=value
// lines) with the profile semantics the system relies on: sections and keys
// are compared without regard to case, the first of duplicates wins, keys
// keep their order, a missing file or key reads as the default and the file
// is created by the first write. Text is UTF-8, UTF-16 with a byte order
// mark, or the local code page (Korean, 949) when it is neither; a write
// keeps the file's encoding, and a new file is UTF-8. Every call reads the
// file afresh, so another process's write is seen at once.
class VRNPLATFORM_EXPORT IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }

    // The value with surrounding blanks removed and one pair of enclosing
    // quotes stripped; the default when the key is absent.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // A decimal or hexadecimal ("0x1F", "$1F") integer; the default when the
    // key is absent or its value is not a number.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer: 0 is false, any other number true, anything else the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Replaces the value in place or adds the key at the end of its section
    // (the section at the end of the file). The new contents replace the
    // old atomically, through a symbolic link into its target; a read-only
    // file, like any failure, raises vrn::Exception and stays as it was.
    void writeString(const QString &section, const QString &key, const QString &value);
    // Several keys of one section as writeString writes each, in one
    // replacement of the file; nothing is written when one is not valid.
    void writeStrings(const QString &section, const QList<QPair<QString, QString>> &values);

private:
    QString m_fileName;
};

} // namespace vrn

#pragma once

#include <QList>
#include <QString>

namespace vrn {
class DataSet;
}

namespace vrn::modules {

// One program of the menu catalogue that the search may offer.
struct ProgramEntry
{
    QString id;
    QString name;
    // Caption of the folder that holds the program; empty at the top level.
    QString folder;

    bool operator==(const ProgramEntry &other) const = default;
};

// How well a program answers a search text, better matches greater.
enum class ProgramMatch { None, Substring, InitialsPrefix, NamePrefix, IdPrefix, ExactId };

// The programs of a menu list (PGMID, PGMNM, MENULEVEL, MENUYN, USEYN) that
// may be opened: rows that are not folders and are in use, in menu order.
QList<ProgramEntry> searchablePrograms(const DataSet &menu);

// The text with every Hangul syllable replaced by its initial consonant
// ("매출 조회" -> "ㅁㅊ ㅈㅎ"); other characters stay.
QString hangulInitials(const QString &text);

// Letters compare without regard to case and blanks are ignored; a Hangul
// consonant of the search text stands for any syllable that starts with it.
ProgramMatch matchProgram(const ProgramEntry &program, const QString &searchText);

// The programs that match, best first, menu order among equals. An empty
// (or blank) search text offers every program.
QList<ProgramEntry> rankPrograms(const QList<ProgramEntry> &programs, const QString &searchText);

} // namespace vrn::modules

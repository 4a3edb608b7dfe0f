/*
 * Turns a menu dataset into a flat list of programs and ranks that list against a search text.
 * searchablePrograms does the first step; rankPrograms then grades each entry through matchProgram
 * and sorts by grade. Names are compared character by character, with a lone Hangul consonant in
 * the search text accepted for a syllable that starts with it. The functions keep no state between
 * calls.
 */
#include "ProgramSearch.h"

#include "DataSet.h"

#include <algorithm>
#include <array>

namespace vrn::modules {

namespace {

// The range holds 11172 syllables, which is 19 initials times 588, so dividing an offset by
// SyllablesPerInitial always gives an index from 0 to 18.
constexpr char16_t FirstSyllable = 0xAC00;
constexpr char16_t LastSyllable = 0xD7A3;
// Syllables are laid out initial by initial: 21 vowels times 28 finals each.
constexpr int SyllablesPerInitial = 21 * 28;

// The 19 initial consonants in syllable order, as compatibility letters
// (what a keyboard types when a consonant stands alone).
constexpr std::array<char16_t, 19> InitialLetters{
    0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141, 0x3142, 0x3143, 0x3145,
    0x3146, 0x3147, 0x3148, 0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E,
};

bool isSyllable(QChar c)
{
    return c.unicode() >= FirstSyllable && c.unicode() <= LastSyllable;
}

// For 매 (U+B9E4) the offset is 3556, and 3556 / 588 = 6 picks ㅁ. Characters outside the syllable
// range come back unchanged.
QChar initialOf(QChar c)
{
    return isSyllable(c) ? QChar(InitialLetters[(c.unicode() - FirstSyllable) / SyllablesPerInitial]) : c;
}

bool isInitialLetter(QChar c)
{
    return std::find(InitialLetters.begin(), InitialLetters.end(), c.unicode()) != InitialLetters.end();
}

QString withoutBlanks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            result.append(c);
    }
    return result;
}

// The consonant rule works one way: a searched ㅁ finds a shown 매, but a searched 매 does not find a
// shown ㅁ.
bool sameChar(QChar searched, QChar shown)
{
    if (searched.toCaseFolded() == shown.toCaseFolded())
        return true;
    return isInitialLetter(searched) && initialOf(shown) == searched;
}

bool matchesAt(const QString &shown, qsizetype at, const QString &searched)
{
    // Keeps shown.at(at + i) within bounds in the loop below.
    if (shown.size() - at < searched.size())
        return false;
    for (qsizetype i = 0; i < searched.size(); ++i) {
        if (!sameChar(searched.at(i), shown.at(at + i)))
            return false;
    }
    return true;
}

bool containsMatch(const QString &shown, const QString &searched)
{
    // A search text longer than the name never enters the loop and so gives false.
    for (qsizetype at = 0; at + searched.size() <= shown.size(); ++at) {
        if (matchesAt(shown, at, searched))
            return true;
    }
    return false;
}

} // namespace

QList<ProgramEntry> searchablePrograms(const DataSet &menu)
{
    const int idField = menu.fieldIndex(QStringLiteral("PGMID"));
    const int nameField = menu.fieldIndex(QStringLiteral("PGMNM"));
    const int levelField = menu.fieldIndex(QStringLiteral("MENULEVEL"));
    const int folderField = menu.fieldIndex(QStringLiteral("MENUYN"));
    const int useField = menu.fieldIndex(QStringLiteral("USEYN"));
    // MENULEVEL is the one column that may be absent; every row then counts as level 0 and
    // programs get no folder.
    if (idField < 0 || nameField < 0 || folderField < 0 || useField < 0)
        return {};

    QList<ProgramEntry> programs;
    // Folder caption per level, so a program knows the folder it sits in.
    QStringList folders;
    for (const DataRow &row : menu.rows()) {
        const QString name = row.value(nameField).toString();
        const int level = levelField < 0 ? 0 : std::max(0, row.value(levelField).toInt());
        if (row.value(folderField).toString() == u"Y") {
            // A folder row named "-" is skipped before it can change the folder path.
            if (name == u"-")
                continue;
            // Cuts the path back to the parents of this folder, or pads skipped levels with empty
            // captions. After Sales at level 0 and Reports at level 1, a folder Stock at level 0
            // leaves only Stock, so a program at level 1 then belongs to Stock.
            folders.resize(level);
            folders.append(name);
            continue;
        }
        if (row.value(useField).toString() != u"Y")
            continue;
        const QString folder = level > 0 && level <= folders.size() ? folders.at(level - 1) : QString();
        programs.append({row.value(idField).toString(), name, folder});
    }
    return programs;
}

QString hangulInitials(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = initialOf(c);
    return result;
}

// Tests run from the strongest grade to the weakest and the first hit wins. For the name 매출 조회, 매출
// gives NamePrefix, ㅁㅊ gives InitialsPrefix and ㅈㅎ gives Substring, provided the id does not
// match.
ProgramMatch matchProgram(const ProgramEntry &program, const QString &searchText)
{
    const QString searched = withoutBlanks(searchText);
    // Every program gets the same grade for a blank search, so the ranking leaves the menu order
    // as it is.
    if (searched.isEmpty())
        return ProgramMatch::Substring;
    const QString id = withoutBlanks(program.id);
    const QString name = withoutBlanks(program.name);

    if (id.compare(searched, Qt::CaseInsensitive) == 0)
        return ProgramMatch::ExactId;
    if (id.startsWith(searched, Qt::CaseInsensitive))
        return ProgramMatch::IdPrefix;
    if (matchesAt(name, 0, searched)) {
        // One consonant letter is enough: 매ㅊ also counts as a match by initials.
        const bool byInitials = std::any_of(searched.begin(), searched.end(), isInitialLetter);
        return byInitials ? ProgramMatch::InitialsPrefix : ProgramMatch::NamePrefix;
    }
    if (id.contains(searched, Qt::CaseInsensitive) || containsMatch(name, searched))
        return ProgramMatch::Substring;
    return ProgramMatch::None;
}

QList<ProgramEntry> rankPrograms(const QList<ProgramEntry> &programs, const QString &searchText)
{
    QList<std::pair<ProgramMatch, ProgramEntry>> matches;
    for (const ProgramEntry &program : programs) {
        const ProgramMatch match = matchProgram(program, searchText);
        if (match != ProgramMatch::None)
            matches.append({match, program});
    }
    // Grades compare by their order in the ProgramMatch enum, so moving an enumerator changes the
    // ranking. The sort must be stable to keep menu order within a grade.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<ProgramEntry> ranked;
    ranked.reserve(matches.size());
    for (const auto &match : matches)
        ranked.append(match.second);
    return ranked;
}

} // namespace vrn::modules

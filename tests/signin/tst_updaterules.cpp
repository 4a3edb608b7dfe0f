/*
 * Table-driven tests of the rules that place a downloaded program file, read a path code,
 * recognise an executable, stage it for an application and word a download failure. Qt Test calls
 * a slot ending in _data to fill a table, then runs the slot it is named after once per row. The
 * tests pass only strings and fixed folder paths and create no files or windows, so a main without
 * a GUI is enough.
 */
#include "UpdateRules.h"

#include <QTest>

using UpdateRules::Destination;
using UpdateRules::Folders;

namespace {

// The values are positional: program, library, Windows and system folder, as the expected paths
// below show. All four end in a slash.
const Folders folders{QStringLiteral("/c/VRN_POS/"), QStringLiteral("/c/VRN_POS/Lib/"),
                      QStringLiteral("/c/Windows/"), QStringLiteral("/c/Windows/System32/")};

} // namespace

// Slots are paired by name through the meta-object, so renaming a test means renaming its _data
// slot too.
class TestUpdateRules : public QObject
{
    Q_OBJECT
private slots:
    void destination_data();
    void destination();
    void pathCode_data();
    void pathCode();
    void executable_data();
    void executable();
    void staging_data();
    void staging();
    void failureText();
};

void TestUpdateRules::destination_data()
{
    QTest::addColumn<QString>("pgmId");
    QTest::addColumn<QString>("pgmPath");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("recordWhenPresent");

    // An empty pgmPath selects the library folder, for executables as well.
    QTest::newRow("library folder") << "SY01010.dll" << "" << "/c/VRN_POS/Lib/SY01010.dll" << false;
    QTest::newRow("executable") << "VRN_POS.exe" << "" << "/c/VRN_POS/Lib/VRN_POS.exe" << false;
    QTest::newRow("windows directory") << "a.ini" << "10" << "/c/Windows/a.ini" << true;
    QTest::newRow("system directory") << "b.dll" << "11" << "/c/Windows/System32/b.dll" << true;
    // The code counts as a number: 011 equals 11 and does not become a subfolder called 011.
    QTest::newRow("code with leading zero") << "b.dll" << "011" << "/c/Windows/System32/b.dll" << true;
    QTest::newRow("subfolder") << "skin.dat" << "Skin" << "/c/VRN_POS/Skin/skin.dat" << false;
    // Backslashes separate parts like slashes, and one at the end adds no empty part.
    QTest::newRow("subfolder, backslashes") << "x.dat" << "Data\\Img\\" << "/c/VRN_POS/Data/Img/x.dat" << false;
    QTest::newRow("another number is a folder") << "x.dat" << "12" << "/c/VRN_POS/12/x.dat" << false;

    // From here to the closing bracket row, an empty path column means that no destination may be
    // returned; the flag is then not compared.
    QTest::newRow("dot-dot name") << ".." << "" << "" << false;
    QTest::newRow("dot name") << "." << "" << "" << false;
    QTest::newRow("empty name") << "" << "" << "" << false;
    QTest::newRow("name with slash") << "../VRN_POS.exe" << "" << "" << false;
    QTest::newRow("name with backslash") << "..\\evil.dll" << "" << "" << false;
    QTest::newRow("name with drive") << "C:evil.dll" << "" << "" << false;
    QTest::newRow("name with control character") << "a\nb.dll" << "" << "" << false;
    QTest::newRow("absolute path") << "x.dll" << "/etc" << "" << false;
    QTest::newRow("absolute windows path") << "x.dll" << "\\Windows" << "" << false;
    QTest::newRow("drive path") << "x.dll" << "D:\\x" << "" << false;
    // From /c/VRN_POS/, Skin goes down one level and the two dot-dot parts go up two, which would
    // end in /c.
    QTest::newRow("climbing path") << "x.dll" << "Skin\\..\\.." << "" << false;
    QTest::newRow("dot part") << "x.dll" << "./Skin" << "" << false;
    QTest::newRow("empty part") << "x.dll" << "Skin\\\\Img" << "" << false;
    // A path code does not excuse the name from its checks.
    QTest::newRow("unsafe name with code 10") << "../x" << "10" << "" << false;

    // Names that Update.ini cannot keep unchanged as keys.
    QTest::newRow("name with equals sign") << "a=b.dll" << "" << "" << false;
    QTest::newRow("name with leading blank") << " SY01010.dll" << "" << "" << false;
    QTest::newRow("name with trailing blank") << "SY01010.dll " << "" << "" << false;
    // U+3000 is the ideographic space, so the blank check must reach beyond ASCII.
    QTest::newRow("name with full-width leading blank") << QString::fromUtf8("\u3000SY01010.dll") << "" << ""
                                                       << false;
    QTest::newRow("comment name") << ";x.dll" << "" << "" << false;
    QTest::newRow("section name") << "[x].dll" << "" << "" << false;
    QTest::newRow("closing bracket") << "x].dll" << "10" << "" << false;
    QTest::newRow("blank inside is kept") << "My File.dat" << "" << "/c/VRN_POS/Lib/My File.dat" << false;
    QTest::newRow("semicolon inside is kept") << "a;b.dll" << "" << "/c/VRN_POS/Lib/a;b.dll" << false;
}

void TestUpdateRules::destination()
{
    QFETCH(QString, pgmId);
    QFETCH(QString, pgmPath);
    QFETCH(QString, path);
    QFETCH(bool, recordWhenPresent);

    const std::optional<Destination> d = UpdateRules::DestinationOf(pgmId, pgmPath, folders);
    if (path.isEmpty()) {
        // The conditional keeps an empty optional from being dereferenced for the message; on
        // failure it shows the path that was wrongly accepted.
        QVERIFY2(!d, qPrintable(d ? d->path : QString()));
        return;
    }
    // QVERIFY returns from the test on failure, so the lines below only run with a value present.
    QVERIFY(d);
    QCOMPARE(d->path, path);
    QCOMPARE(d->recordWhenPresent, recordWhenPresent);
}

void TestUpdateRules::pathCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    // Zero stands for text that is not a number.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("ten") << "10" << 10;
    QTest::newRow("eleven") << "11" << 11;
    QTest::newRow("leading zero") << "010" << 10;
    QTest::newRow("text") << "Skin" << 0;
    QTest::newRow("digits then text") << "10a" << 0;
    QTest::newRow("blank inside") << "1 0" << 0;
    // Unicode classes these as decimal digits too, yet only ASCII digits may form a code.
    QTest::newRow("full-width digits") << QString::fromUtf8("１０") << 0;
}

void TestUpdateRules::pathCode()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(UpdateRules::PathCode(text), code);
}

void TestUpdateRules::executable_data()
{
    QTest::addColumn<QString>("pgmId");
    QTest::addColumn<bool>("executable");
    QTest::newRow("exe") << "VRN_POS.exe" << true;
    QTest::newRow("upper case") << "VRN_POS.EXE" << true;
    QTest::newRow("library") << "Common.dll" << false;
    QTest::newRow("exe inside") << "a.exe.dll" << false;
}

void TestUpdateRules::executable()
{
    QFETCH(QString, pgmId);
    QFETCH(bool, executable);
    QCOMPARE(UpdateRules::IsExecutable(pgmId), executable);
}

// addColumn and QFETCH need the enum as a meta-type, and the macro must stand at global scope
// before their first use.
Q_DECLARE_METATYPE(UpdateRules::Staging)

void TestUpdateRules::staging_data()
{
    using UpdateRules::Staging;
    QTest::addColumn<QString>("pgmId");
    QTest::addColumn<QString>("pgmPath");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<Staging>("staging");
    QTest::newRow("own, POS") << "VRN_POS.exe" << "" << "VRN_POS" << Staging::Own;
    QTest::newRow("own, ERP") << "VRN_ERP.exe" << "" << "VRN_ERP" << Staging::Own;
    QTest::newRow("POS executable for the ERP") << "VRN_POS.exe" << "" << "VRN_ERP" << Staging::Foreign;
    QTest::newRow("ERP executable for the POS") << "VRN_ERP.exe" << "" << "VRN_POS" << Staging::Foreign;
    QTest::newRow("any executable for the local variant") << "VRN_POS.exe" << "" << "VRN_LOCAL"
                                                          << Staging::Foreign;
    // Not the file that the entry hands over.
    QTest::newRow("other letter case") << "vrn_pos.exe" << "" << "VRN_POS" << Staging::Foreign;
    // Name and application match as in the first row, but a non-empty pgmPath alone makes the
    // result None.
    QTest::newRow("tool in a subfolder") << "VRN_POS.exe" << "Tools" << "VRN_POS" << Staging::None;
    QTest::newRow("library") << "VRN_POS.dll" << "" << "VRN_POS" << Staging::None;
}

void TestUpdateRules::staging()
{
    QFETCH(QString, pgmId);
    QFETCH(QString, pgmPath);
    QFETCH(QString, appName);
    QFETCH(UpdateRules::Staging, staging);
    QCOMPARE(UpdateRules::StagingOf(pgmId, pgmPath, appName), staging);
}

void TestUpdateRules::failureText()
{
    // The separator is two carriage returns without line feeds, and the comparison is exact.
    QCOMPARE(UpdateRules::FailureText(QStringLiteral("Common.dll"), QStringLiteral("No signature")),
             QStringLiteral("Common.dll File Download Failed!\r\rNo signature"));
}

QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_updaterules.moc"

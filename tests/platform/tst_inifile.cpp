/*
 * Checks how vrn::IniFile reads and writes INI files, byte for byte on disk. Tests put raw bytes
 * into a temporary folder, run an IniFile on that path, then compare the returned value or the
 * resulting bytes. Functions whose names end in _data fill a table, and the function of the same
 * name without the ending runs once per row. Most tests share one folder and keep apart by file
 * name, while writeString makes a folder per row because it also lists what is in it. Writes that
 * must be refused are checked twice: the exception is raised and the old bytes are still there.
 */
#include "Exception.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using vrn::IniFile;

namespace {

// Truncates, so rows that reuse a file name do not see the bytes of the row before. The file is
// closed when f goes out of scope, so the bytes are in place before the caller opens the path
// through IniFile. A failed QVERIFY marks the test as failed but returns from this helper only.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file. The comparisons here
// expect text, so a missing file still fails them.
QByteArray readRaw(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The text in UTF-16 of the byte order, with its byte order mark.
QByteArray utf16(const QString &text, bool littleEndian)
{
    // The two mark bytes contain no zero, so the constructor that stops at a terminator takes
    // both. The text itself has to be appended char by char: "A" is U+0041 and becomes 41 00 in
    // little-endian, 00 41 in big-endian.
    QByteArray bytes(littleEndian ? "\xFF\xFE" : "\xFE\xFF");
    // Walks UTF-16 code units, not characters, so a surrogate pair comes out as two units in the
    // right order, each with its own bytes swapped as needed.
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high);
        bytes.append(littleEndian ? high : low);
    }
    return bytes;
}

// One text serves both read tests, so a changed line can affect rows in either table. The oddities
// are deliberate inputs: a value of one lone quote, a line without an equals sign, Dup and dup in
// one section, and [userinfo] repeating [UserInfo] in another case with a key, Extra, that the
// first one lacks.
const QByteArray sample = "; settings of the login window\n"
                          "[UserInfo]\n"
                          "CompCD=11\n"
                          "  LangCD  =  2  \n"
                          "Save=Y\n"
                          "UserID=\"CASHIER1\"\n"
                          "Quoted='single'\n"
                          "Lone=\"\n"
                          "Empty=\n"
                          "noequals\n"
                          ";Commented=1\n"
                          "[Download]\n"
                          "Down=0\n"
                          "Dup=first\n"
                          "dup=second\n"
                          "[userinfo]\n"
                          "CompCD=99\n"
                          "Extra=later\n"
                          "[Numbers]\n"
                          "Plain=42\n"
                          "Negative=-7\n"
                          "Hex=0x1F\n"
                          "Dollar=$10\n"
                          "Text=yes\n"
                          "Partial=12abc\n"
                          "Huge=99999999999\n"
                          "Blank= \n"
                          "[Korean]\n"
                          "회사=(주)V&R\n";

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and removes the folder with its contents when destroyed. A
    // file left by one test is therefore visible to later ones, which is why tests use different
    // names.
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so no test works on an
    // invalid folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The expected text "<default>" stands for a key that was not found. It differs from the empty
    // string, so a present key with an empty value (Empty=) can be told from a missing one.
    void readString_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "UserInfo" << "CompCD" << "11";
        QTest::newRow("section any case") << "USERINFO" << "CompCD" << "11";
        QTest::newRow("key any case") << "UserInfo" << "compcd" << "11";
        QTest::newRow("blanks around key and value") << "UserInfo" << "LangCD" << "2";
        QTest::newRow("double quotes stripped") << "UserInfo" << "UserID" << "CASHIER1";
        QTest::newRow("single quotes stripped") << "UserInfo" << "Quoted" << "single";
        // Stripping takes a pair of quotes. The value here is a single character that would be
        // both first and last, so it must come back unchanged instead of as an empty text.
        QTest::newRow("a lone quote stays") << "UserInfo" << "Lone" << "\"";
        QTest::newRow("present but empty") << "UserInfo" << "Empty" << "";
        QTest::newRow("line without = is no key") << "UserInfo" << "noequals" << "<default>";
        QTest::newRow("comment is no key") << "UserInfo" << ";Commented" << "<default>";
        QTest::newRow("key of another section") << "UserInfo" << "Down" << "<default>";
        QTest::newRow("first of duplicate keys") << "Download" << "DUP" << "first";
        QTest::newRow("first of duplicate sections wins") << "UserInfo" << "CompCD" << "11";
        // Extra exists only under the second [userinfo]. Lookup stops at the first section that
        // matches, even when the key is not in it, so the default comes back. Merging the two
        // sections would return "later".
        QTest::newRow("later duplicate section is not read") << "UserInfo" << "Extra" << "<default>";
        QTest::newRow("missing section") << "Connect" << "Host" << "<default>";
        QTest::newRow("Korean key and value") << "Korean" << "회사" << "(주)V&R";
    }

    void readString()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeRaw(path("read.ini"), sample);
        const IniFile ini(path("read.ini"));
        QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
    }

    // Each key is read three ways. When withTrue and withFalse differ, readBool handed back its
    // default, so true/false is the pattern for "no number here"; equal columns mean the value
    // itself decided.
    void readNumbers_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("integer");   // default -1
        QTest::addColumn<bool>("withTrue"); // readBool with default true
        QTest::addColumn<bool>("withFalse");
        QTest::newRow("zero is false") << "Download" << "Down" << 0 << false << false;
        QTest::newRow("42 is true") << "Numbers" << "Plain" << 42 << true << true;
        QTest::newRow("negative is true") << "Numbers" << "Negative" << -7 << true << true;
        // 0x1F is 1 * 16 + 15 = 31, and in the next row $10 is 16. Reading the latter as decimal
        // would give 10, so the row shows that the dollar prefix is understood.
        QTest::newRow("hex 0x") << "Numbers" << "Hex" << 31 << true << true;
        QTest::newRow("hex $") << "Numbers" << "Dollar" << 16 << true << true;
        QTest::newRow("text is the default") << "Numbers" << "Text" << -1 << true << false;
        // 12abc must not be read as 12: a value counts as a number only as a whole.
        QTest::newRow("digits then text is the default") << "Numbers" << "Partial" << -1 << true << false;
        // 99999999999 is above 2147483647, the largest 32-bit int. The default is expected, not a
        // wrapped or clamped number.
        QTest::newRow("out of range is the default") << "Numbers" << "Huge" << -1 << true << false;
        QTest::newRow("blank is the default") << "Numbers" << "Blank" << -1 << true << false;
        QTest::newRow("missing is the default") << "Numbers" << "None" << -1 << true << false;
        QTest::newRow("Y is not a number") << "UserInfo" << "Save" << -1 << true << false;
    }

    void readNumbers()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, integer);
        QFETCH(bool, withTrue);
        QFETCH(bool, withFalse);
        writeRaw(path("numbers.ini"), sample);
        const IniFile ini(path("numbers.ini"));
        // The default -1 does not occur as a value in the table's keys (the negative one is -7),
        // so -1 always means that the default was used.
        QCOMPARE(ini.readInteger(section, key, -1), integer);
        QCOMPARE(ini.readBool(section, key, true), withTrue);
        QCOMPARE(ini.readBool(section, key, false), withFalse);
    }

    void missingFileReadsDefaults()
    {
        const IniFile ini(path("absent.ini"));
        QCOMPARE(ini.readString(QStringLiteral("UserInfo"), QStringLiteral("CompCD"), QStringLiteral("10")),
                 QStringLiteral("10"));
        QCOMPARE(ini.readInteger(QStringLiteral("A"), QStringLiteral("B"), 5), 5);
        QCOMPARE(ini.readBool(QStringLiteral("Download"), QStringLiteral("Down"), true), true);
        // Reading must not create the file. No other test uses this name, so the file cannot have
        // come from elsewhere in the shared folder.
        QVERIFY(!QFile::exists(path("absent.ini")));
    }

    // Each row starts from a file (or none), writes, and states the bytes.
    void writeString_data()
    {
        // The marker is needed because an empty array would mean an existing file of zero bytes,
        // which is a different starting point from no file.
        QTest::addColumn<QByteArray>("before"); // "<none>" for no file
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("first write creates the file")
            << QByteArray("<none>") << "UserInfo" << "UserID" << "CASHIER1"
            << QByteArray("[UserInfo]\nUserID=CASHIER1\n");
        // The lookup ignores case but the file's own spelling survives: writing USERID changes the
        // value behind UserID= and leaves that name as it stands. Save=N stays below it.
        QTest::newRow("replace in place keeps order and spelling")
            << QByteArray("[UserInfo]\nCompCD=10\nUserID=OLD\nSave=N\n") << "userinfo" << "USERID" << "NEW"
            << QByteArray("[UserInfo]\nCompCD=10\nUserID=NEW\nSave=N\n");
        // Save=Y goes directly below CompCD=10 and above the blank line, so the gap between the
        // two sections is kept. Appending at the section's very end would put the key after the
        // gap.
        QTest::newRow("new key goes after the section's last key")
            << QByteArray("[UserInfo]\nCompCD=10\n\n[Set]\nHeaderColor=x\n") << "UserInfo" << "Save" << "Y"
            << QByteArray("[UserInfo]\nCompCD=10\nSave=Y\n\n[Set]\nHeaderColor=x\n");
        // A blank line is put before the new header when the file already has content. The first
        // row shows that a newly created file starts with its header and has no such line.
        QTest::newRow("new section goes to the end")
            << QByteArray("[UserInfo]\nCompCD=10\n") << "UPDATE" << "Common.dll" << "3"
            << QByteArray("[UserInfo]\nCompCD=10\n\n[UPDATE]\nCommon.dll=3\n");
        // With no key to follow, the new line goes right under the header. It must stand before
        // [Set], or it would belong to that section.
        QTest::newRow("into an empty section")
            << QByteArray("[UPDATE]\n[Set]\nA=1\n") << "update" << "SY01010.dll" << "1.2"
            << QByteArray("[UPDATE]\nSY01010.dll=1.2\n[Set]\nA=1\n");
        QTest::newRow("comments and other lines stay")
            << QByteArray("; keep\n[UserInfo]\n;note\nCompCD=10\n") << "UserInfo" << "CompCD" << "11"
            << QByteArray("; keep\n[UserInfo]\n;note\nCompCD=11\n");
        // The added line takes the line ending already used in the file; a bare \n here would
        // leave mixed endings.
        QTest::newRow("CRLF file stays CRLF")
            << QByteArray("[UserInfo]\r\nCompCD=10\r\n") << "UserInfo" << "LangCD" << "2"
            << QByteArray("[UserInfo]\r\nCompCD=10\r\nLangCD=2\r\n");
        QTest::newRow("BOM is kept")
            << QByteArray("\xEF\xBB\xBF[UserInfo]\nCompCD=10\n") << "UserInfo" << "CompCD" << "12"
            << QByteArray("\xEF\xBB\xBF[UserInfo]\nCompCD=12\n");
        // Writing follows the same rule as reading, so a value written is the one read back. K
        // matches k in the first section, and k=2 under [a] is untouched.
        QTest::newRow("only the first duplicate section changes")
            << QByteArray("[A]\nk=1\n[a]\nk=2\n") << "A" << "K" << "3"
            << QByteArray("[A]\nk=3\n[a]\nk=2\n");
        QTest::newRow("empty value writes an empty key")
            << QByteArray("[A]\nk=1\n") << "A" << "k" << ""
            << QByteArray("[A]\nk=\n");
        // Three syllables of three bytes each make the nine bytes after the equals sign. A new
        // file has no encoding to follow, and UTF-8 without a byte order mark is expected.
        QTest::newRow("Korean is UTF-8")
            << QByteArray("<none>") << "UserInfo" << "UserID" << "홍길동"
            << QByteArray("[UserInfo]\nUserID=\xED\x99\x8D\xEA\xB8\xB8\xEB\x8F\x99\n");
        // The old value is six bytes, two per syllable. C8 AB alone could pass for UTF-8, but B1
        // cannot begin a UTF-8 character, so the content as a whole is not UTF-8. The second byte
        // of the first new syllable, 63, is also the letter c, so bytes of this code page must be
        // taken in pairs.
        QTest::newRow("code page 949 file stays 949")
            << QByteArray("[UserInfo]\nUserID=\xC8\xAB\xB1\xE6\xB5\xBF\n") << "UserInfo" << "UserNM" << "똠방"
            << QByteArray("[UserInfo]\nUserID=\xC8\xAB\xB1\xE6\xB5\xBF\nUserNM=\x8C\x63\xB9\xE6\n");
        QTest::newRow("UTF-16 little-endian stays so")
            << utf16("[Connect]\r\nHost=10.1.2.3\r\n", true) << "Connect" << "Port" << "8080"
            << utf16("[Connect]\r\nHost=10.1.2.3\r\nPort=8080\r\n", true);
        // The inserted line must use the file's byte order too, and the mark must stay single at
        // the start. Bytes added as UTF-8 would shift the units that follow.
        QTest::newRow("UTF-16 big-endian stays so")
            << utf16("[UserInfo]\nUserID=홍길동\n", false) << "UserInfo" << "Save" << "Y"
            << utf16("[UserInfo]\nUserID=홍길동\nSave=Y\n", false);
    }

    void writeString()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("write.ini"));
        if (before != "<none>")
            writeRaw(file, before);
        // Built after the file is prepared, and also for the row without a file, so constructing
        // on a missing path must work.
        IniFile ini(file);
        ini.writeString(section, key, value);
        QCOMPARE(readRaw(file), after);
        // Asks the same object that wrote. For the row with an empty value this also shows that k=
        // reads as an empty text and not as the default.
        QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), value);
        // Nothing of the replacement is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("write.ini")});
    }

    // Files as the profile functions of the system's Windows write them.
    void readEncodings_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("UTF-8") << QByteArray("[Connect]\nHost=\xED\x98\xB8\xEC\x8A\xA4\xED\x8A\xB8\n")
                               << "Host" << "호스트";
        QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xEF\xBB\xBF[Connect]\nHost=h1\n")
                                                      << "Host" << "h1";
        // C8 A3 forms a valid UTF-8 pair, but BD cannot start a character. The encoding must
        // therefore be judged on the whole content, not on the first bytes beyond ASCII.
        QTest::newRow("code page 949") << QByteArray("[Connect]\nHost=\xC8\xA3\xBD\xBA\xC6\xAE\n")
                                       << "Host" << "호스트";
        // 8C cannot start a UTF-8 character, and the pair 8C 63 has an ASCII letter as its second
        // byte.
        QTest::newRow("code page 949, extended syllable") << QByteArray("[Connect]\nHost=\x8C\x63\n")
                                                          << "Host" << "똠";
        QTest::newRow("UTF-16 little-endian") << utf16("[Connect]\r\nHost=10.1.2.3\r\nPort=23591\r\n", true)
                                              << "Host" << "10.1.2.3";
        QTest::newRow("UTF-16 big-endian") << utf16("[Connect]\nHost=호스트\n", false) << "Host" << "호스트";
    }

    void readEncodings()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString file = path("encoded.ini");
        writeRaw(file, contents);
        // The lower-case section name makes each encoding go through the match that ignores case
        // as well.
        QCOMPARE(IniFile(file).readString(QStringLiteral("connect"), key), value);
    }

    // A text that the file's code page cannot hold is refused rather than
    // written as question marks.
    void writeBeyondTheCodePageRaises()
    {
        const QString file = path("codepage.ini");
        const QByteArray before("[UserInfo]\nUserID=\xC8\xAB\xB1\xE6\xB5\xBF\n");
        writeRaw(file, before);
        IniFile ini(file);
        // The character U+1F600 has no code in code page 949. The bytes before the call are valid
        // there and not valid UTF-8, so the file cannot quietly be taken for a UTF-8 one that
        // could hold it.
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, ini.writeString(QStringLiteral("UserInfo"), QStringLiteral("UserNM"),
                                                                 QStringLiteral("\U0001F600")));
        QCOMPARE(readRaw(file), before);
    }

    void writesAccumulate()
    {
        const QString file = path("config.ini");
        // Makes the first write below start from no file, so that the final comparison covers the
        // created file as a whole.
        QFile::remove(file);
        IniFile ini(file);
        ini.writeString(QStringLiteral("UserInfo"), QStringLiteral("UserID"), QStringLiteral("ADMIN"));
        ini.writeString(QStringLiteral("UserInfo"), QStringLiteral("Save"), QStringLiteral("N"));
        ini.writeString(QStringLiteral("Connect"), QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        // The fourth write names the section and key in another case. It must replace Save=N in
        // place, so the result has one Save line and one [UserInfo], still ahead of [Connect].
        ini.writeString(QStringLiteral("USERINFO"), QStringLiteral("save"), QStringLiteral("Y"));
        QCOMPARE(readRaw(file),
                 QByteArray("[UserInfo]\nUserID=ADMIN\nSave=Y\n\n[Connect]\nHost=127.0.0.1\n"));
    }

    // Several keys in one replacement read back as single writes would; one
    // invalid key leaves the file untouched.
    void writeStringsAtOnce()
    {
        const QString file = path("update.ini");
        writeRaw(file, "[UPDATE]\nCommon.dll=1\n\n[Other]\nA=1\n");
        IniFile ini(file);
        // The pairs take effect in order. SY01010.dll is new and goes below Common.dll with 2,
        // COMMON.DLL turns the existing 1 into 3, and the repeated SY01010.dll turns 2 into 4. The
        // last of duplicate keys wins, without a second line.
        ini.writeStrings(QStringLiteral("update"), {{QStringLiteral("SY01010.dll"), QStringLiteral("2")},
                                                   {QStringLiteral("COMMON.DLL"), QStringLiteral("3")},
                                                   {QStringLiteral("SY01010.dll"), QStringLiteral("4")}});
        QCOMPARE(readRaw(file), QByteArray("[UPDATE]\nCommon.dll=3\nSY01010.dll=4\n\n[Other]\nA=1\n"));
        // The valid pair comes first on purpose. If keys were checked one at a time while writing,
        // a.dll=5 would already be in the file when b\nc is refused.
        QVERIFY_THROWS_EXCEPTION(vrn::Exception,
                                 ini.writeStrings(QStringLiteral("UPDATE"), {{QStringLiteral("a.dll"), QStringLiteral("5")},
                                                                             {QStringLiteral("b\nc"), QStringLiteral("6")}}));
        QCOMPARE(readRaw(file), QByteArray("[UPDATE]\nCommon.dll=3\nSY01010.dll=4\n\n[Other]\nA=1\n"));
    }

    // A value, key or section that could add lines of its own is refused and
    // the file is left as it was.
    void writeRefusesInjection_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Written as it is, this value would end its own line and open a [Connect] section with a
        // Host key.
        QTest::newRow("line break in value") << "UserInfo" << "UserID" << "X\n[Connect]\nHost=evil";
        QTest::newRow("carriage return in value") << "UserInfo" << "UserID" << "X\rHost=evil";
        // The line would read A=B=1, where the end of the key can no longer be told.
        QTest::newRow("= in key") << "UserInfo" << "A=B" << "1";
        QTest::newRow("] in section") << "User]Info" << "A" << "1";
        QTest::newRow("line break in key") << "UserInfo" << "A\nB" << "1";
        // The key is one blank. Blanks around keys do not count when reading, so nothing would be
        // left of it.
        QTest::newRow("empty key") << "UserInfo" << " " << "1";
        QTest::newRow("empty section") << "" << "A" << "1";
        // The line would start with a semicolon and be read as a comment, so the value could never
        // be found again.
        QTest::newRow("comment key") << "UserInfo" << ";A" << "1";
    }

    void writeRefusesInjection()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString file = path("guarded.ini");
        writeRaw(file, "[UserInfo]\nUserID=SAFE\n");
        IniFile ini(file);
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, ini.writeString(section, key, value));
        QCOMPARE(readRaw(file), QByteArray("[UserInfo]\nUserID=SAFE\n"));
    }

    void writeFailureRaisesWithPath()
    {
        // The parent folders do not exist, and writing is expected to fail instead of creating
        // them.
        IniFile ini(path("no/such/folder/Config.ini"));
        try {
            ini.writeString(QStringLiteral("UserInfo"), QStringLiteral("Save"), QStringLiteral("Y"));
            QFAIL("no exception");
        } catch (const vrn::Exception &e) {
            // Looks for the temporary folder's path, which is part of the full file name. The
            // second argument prints the actual message when the check fails.
            QVERIFY2(e.message().contains(m_dir.path()), qPrintable(e.message()));
        }
    }

    // A folder in the file's place cannot be read; writing must not replace it.
    void unreadableFileIsNotReplaced()
    {
        const QString file = path("folder.ini");
        QVERIFY(QDir().mkpath(file));
        IniFile ini(file);
        // Reading and writing differ on the same obstacle: a read falls back to the default
        // without an exception, while a write has to raise one.
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY_THROWS_EXCEPTION(vrn::Exception,
                                 ini.writeString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("1")));
        QVERIFY(QFileInfo(file).isDir());
    }

    void anotherWriterIsSeenAtOnce()
    {
        const QString file = path("shared.ini");
        writeRaw(file, "[Set]\nHeaderColor=cmBlue\n");
        // The object is kept across both reads. Content remembered from the first read would
        // return cmBlue again after the file was changed behind its back.
        const IniFile ini(file);
        QCOMPARE(ini.readString(QStringLiteral("Set"), QStringLiteral("HeaderColor")), QStringLiteral("cmBlue"));
        writeRaw(file, "[Set]\nHeaderColor=cmRed\n");
        QCOMPARE(ini.readString(QStringLiteral("Set"), QStringLiteral("HeaderColor")), QStringLiteral("cmRed"));
    }
};

// A QCoreApplication is enough here, so the tests run without a display. The moc output is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"

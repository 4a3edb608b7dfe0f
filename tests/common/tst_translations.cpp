/*
 * Checks the translation catalogue in two ways. The file named by VRN_TRANSLATIONS_TSV is loaded
 * once into m_catalogue and examined for the keys the shell needs, for gaps and for placeholders
 * that do not match. The rules for reading and looking up are tested on small texts passed to
 * Translations::parse, independent of that file. errorOf turns a refusal by parse into text, so
 * that its line number and reason can be compared.
 */
#include "Translations.h"

#include <Exception.h>

#include <QRegularExpression>
#include <QTest>

#ifndef VRN_TRANSLATIONS_TSV
#error "VRN_TRANSLATIONS_TSV must name the catalogue"
#endif

using vrn::common::Translations;

namespace {

// The parsed result is dropped; just the message counts. Input that is accepted gives "(no
// error)", so a refusal that did not happen fails with a readable text.
QString errorOf(const QByteArray &tsv)
{
    try {
        Translations::parse(tsv);
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

// The catalogue as translators keep it, and the reading rules.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_catalogue = Translations::load(QStringLiteral(VRN_TRANSLATIONS_TSV));
        // An empty catalogue would let everyRowComplete() pass without checking a single row.
        QVERIFY(m_catalogue.count() > 0);
    }

    // Every key that the shell's windows and messages use.
    void shellKeysPresent_data()
    {
        QTest::addColumn<QString>("key");
        const char *keys[] = {
            "Login", "LOGIN", "Setting", "Company", "Language", "OK", "Close", "CloseAllExceptThis", "CloseAll",
            "LockProgram", "ConfigBookmark", "AddBookmark", "BOOKMARK", "RECENTLIST", "COMPCD", "Search Program",
            "MSG_C01", "MSG_C05", "MSG_C35", "MSG_A13", "MSG_S01", "MSG_S03", "MSG_D01", "MSG_D02", "MSG_D03",
            "MSG_INIT", "MSG_PARAM", "MSG_SESSION", "MSG_ACCESS", "MSG_NOMETHOD", "MSG_NOFILE", "MSG_HTTP",
            "MSG_NOPROC", "MSG_CURRPWD", "MSG_PWDCFM", "MSG_PWDSAME", "MSG_PWDRULE", "MSG_FILENAME", "MSG_DBERR",
            "BtnOpen", "BtnNew", "BtnSave", "BtnDelete", "BtnExcel", "BtnPrint", "BtnCfm", "BtnCfmC", "BtnInit",
            "BtnETC1", "BtnETC2", "BtnETC3", "BtnETC4", "BtnETC5", "BtnRefresh", "BtnClose", "Yes", "No",
            "Cancel", "Detail", "Error", "Question", "Information", "Notice", "Working", "Download File",
            "Upload File", "Excel", "CopyItem", "CopyRecord", "CopyGrid", "GroupByBox", "ExpandAll", "CollapsAll",
            "Filtering", "Print", "ScreenCapture", "SaveSetGrid", "OpenSetGrid", "InitSetGrid", "ApplyBestFit",
            "SETGRIDINFO", "CHOICEGRID", "GridAlias", "Bookmark", "SAVEYN", "NEWFOLDER", "NewFolder", "DELETE",
            "RENAME", "Message", "Alarm", "Announce", "PASSWD", "&OK", "Please Enter Password."};
        // The key doubles as the row's name, so each missing key is reported by itself.
        for (const char *key : keys)
            QTest::newRow(key) << QString::fromUtf8(key);
    }

    void shellKeysPresent()
    {
        QFETCH(QString, key);
        QVERIFY2(m_catalogue.contains(key), qPrintable(key));
    }

    // A translator's slip shows here: a missing text, or a format whose
    // placeholders differ between the languages.
    void everyRowComplete()
    {
        // Counts %s and %1 to %9. Just the number is compared with the English text, so "%1 / %2"
        // and "%2 / %1" agree and a translation may reorder its arguments.
        static const QRegularExpression placeholder(QStringLiteral("%[s1-9]"));
        for (const QString &key : m_catalogue.keys()) {
            const int expected = int(m_catalogue.cell(key, Translations::English).count(placeholder));
            for (int lang = 0; lang < Translations::LanguageCount; ++lang) {
                // Reads the cell and not text(), because text() fills an empty cell with the
                // English one and would hide the gap.
                const QString text = m_catalogue.cell(key, Translations::Language(lang));
                // A cell of nothing but blanks counts as missing too.
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(QStringLiteral("%1 [%2]").arg(key).arg(lang)));
                QVERIFY2(text.count(placeholder) == expected,
                         qPrintable(QStringLiteral("%1 [%2]: %3").arg(key).arg(lang).arg(text)));
            }
        }
    }

    void languageOf_data()
    {
        QTest::addColumn<QString>("langCd");
        QTest::addColumn<int>("language");
        QTest::newRow("1 Korean") << "1" << int(Translations::Korean);
        QTest::newRow("2 English") << "2" << int(Translations::English);
        QTest::newRow("3 Chinese") << "3" << int(Translations::Chinese);
        QTest::newRow("4 Japanese") << "4" << int(Translations::Japanese);
        // Codes that are empty or unknown fall back to Korean, while blanks around a known code
        // are ignored.
        QTest::newRow("empty: Korean") << "" << int(Translations::Korean);
        QTest::newRow("unknown code: Korean") << "9" << int(Translations::Korean);
        QTest::newRow("blanks around") << " 2 " << int(Translations::English);
    }

    void languageOf()
    {
        QFETCH(QString, langCd);
        QFETCH(int, language);
        QCOMPARE(int(Translations::languageOf(langCd)), language);
    }

    void lookUp_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("exact key") << "Close" << int(Translations::Japanese) << "閉じる";
        QTest::newRow("exact key wins over another case") << "CLOSE" << int(Translations::Korean) << "끝";
        // Neither "Close" nor "CLOSE" matches exactly, and the answer comes from the "Close" row,
        // which stands first in the catalogue.
        QTest::newRow("key in another case") << "cLoSe" << int(Translations::English) << "Close";
        QTest::newRow("empty cell: English") << "Partial" << int(Translations::Chinese) << "Only English";
        QTest::newRow("escapes") << "Lines" << int(Translations::Korean) << "첫째\n둘째\t\\끝";
        QTest::newRow("unknown key as it is") << "MSG_NOTHERE" << int(Translations::Korean) << "MSG_NOTHERE";
        // "\V" is no known escape, so the backslash is kept and a Windows path can be written
        // without doubling it.
        QTest::newRow("unknown backslash escape kept") << "Path" << int(Translations::English) << "C:\\VRN_POS";
    }

    void lookUp()
    {
        QFETCH(QString, key);
        QFETCH(int, language);
        QFETCH(QString, text);
        // Mixes CRLF and LF endings and puts a comment and a blank line before the header, all of
        // which has to be accepted. The C++ "\\n" reaches the parser as backslash and n, and
        // "\\\\" as two backslashes that become one.
        const Translations t = Translations::parse(
            "# comment\r\n"
            "\n"
            "key\tko\ten\tzh\tja\r\n"
            "Close\t닫기\tClose\t关闭\t閉じる\r\n"
            "CLOSE\t끝\tEND\t完\t終\n"
            "Partial\t\tOnly English\t\t\n"
            "Lines\t첫째\\n둘째\\t\\\\끝\tx\tx\tx\n"
            "Path\tC:\\VRN_POS\tC:\\VRN_POS\tx\tx\n");
        QCOMPARE(t.text(key, Translations::Language(language)), text);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("tsv");
        QTest::addColumn<QString>("error");
        QTest::newRow("no header") << QByteArray("Close\ta\tb\tc\td\n") << "line 1: header";
        QTest::newRow("too few columns") << QByteArray("key\tko\ten\tzh\tja\nClose\t닫기\tClose\n")
                                         << "line 2: 3 columns instead of 5";
        QTest::newRow("too many columns") << QByteArray("key\tko\ten\tzh\tja\n\nA\t1\t2\t3\t4\t5\n")
                                          << "line 3: 6 columns";
        // Twice means the same spelling: lookUp() has "Close" and "CLOSE" side by side and both
        // are accepted.
        QTest::newRow("key twice") << QByteArray("key\tko\ten\tzh\tja\nA\t1\t2\t3\t4\nA\t1\t2\t3\t4\n")
                                   << "line 3: key \"A\" given twice";
        QTest::newRow("empty key") << QByteArray("key\tko\ten\tzh\tja\n\t1\t2\t3\t4\n") << "line 2: empty key";
    }

    void refused()
    {
        QFETCH(QByteArray, tsv);
        QFETCH(QString, error);
        const QString message = errorOf(tsv);
        // The expected text is a part of the message, so its wording around the line number and
        // reason may change.
        QVERIFY2(message.contains(error), qPrintable(message));
    }

private:
    // Filled by initTestCase and only read afterwards, so the tests on it do not depend on their
    // order.
    Translations m_catalogue;
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"

/*
 * Runs FileStore on a real folder tree in a temporary directory. initTestCase builds the tree once
 * and the tests share it, so folders made by one test are still there for the next. Names go in as
 * a client might send them, and an empty path coming back means the name was refused. The later
 * tests follow the list of created folders that fileForWrite fills and removeFolders takes, which
 * lets a caller undo what a write has made.
 */
#include "FileStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using vrn::appserver::FileStore;

// A store with a file, a folder, links that stay inside and links that lead
// out to a secret beside the store.
class TestFileStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void existingFile_data();
    void existingFile();
    void fileForWrite_data();
    void fileForWrite();
    void newFoldersStayInside();
    void nameLimits_data();
    void nameLimits();
    void refusedWriteLeavesNoFolder_data();
    void refusedWriteLeavesNoFolder();
    void removeFoldersKeepsWhatIsUsed();

private:
    static void writeFile(const QString &path, const QByteArray &bytes);

    // Holds both the store and the folder outside it, and removes them with their contents when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_root;
    QString m_outside;
};

void TestFileStore::writeFile(const QString &path, const QByteArray &bytes)
{
    // Makes the missing parent folders too, which is how the store, its pos folder and the outside
    // folder come into being.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void TestFileStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The data functions build rows from m_outside, so the paths have to be set here, before any
    // of them runs.
    m_root = m_dir.filePath(QStringLiteral("store"));
    m_outside = m_dir.filePath(QStringLiteral("outside"));
    writeFile(m_root + QStringLiteral("/top.txt"), "top");
    writeFile(m_root + QStringLiteral("/pos/readme.txt"), "readme");
    writeFile(m_root + QStringLiteral("/pos/한글 이름.txt"), "korean");
    writeFile(m_outside + QStringLiteral("/secret.txt"), "secret");
    // The secret exists and can be read through this link, so a lookup that merely asked whether
    // the file is there would hand it out.
    QVERIFY(QFile::link(m_outside + QStringLiteral("/secret.txt"), m_root + QStringLiteral("/link_out")));
    QVERIFY(QFile::link(m_outside, m_root + QStringLiteral("/dir_out")));
    QVERIFY(QFile::link(m_root + QStringLiteral("/pos/readme.txt"), m_root + QStringLiteral("/link_in")));
    QVERIFY(QFile::link(QStringLiteral("../outside/secret.txt"), m_root + QStringLiteral("/pos/relative_out")));
}

void TestFileStore::existingFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");

    QTest::newRow("top file") << "top.txt" << "top";
    QTest::newRow("in a folder") << "pos/readme.txt" << "readme";
    // A backslash separates parts just as a slash does, so the refusals below are tried with both.
    QTest::newRow("backslash") << "pos\\readme.txt" << "readme";
    QTest::newRow("korean and blank") << "pos/한글 이름.txt" << "korean";
    QTest::newRow("link inside") << "link_in" << "readme";

    // An empty content column marks a name that must give no path. The files of the store
    // therefore need some content to be told apart from a refusal.
    QTest::newRow("missing") << "pos/none.txt" << QString();
    QTest::newRow("folder") << "pos" << QString();
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("parent") << "../outside/secret.txt" << QString();
    QTest::newRow("parent inside the path") << "pos/../../outside/secret.txt" << QString();
    // This would lead to the store's own top.txt. It is refused all the same: a parent part is not
    // allowed, wherever the path ends up.
    QTest::newRow("parent that comes back") << "pos/../top.txt" << QString();
    QTest::newRow("parent with backslash") << "pos\\..\\..\\outside\\secret.txt" << QString();
    QTest::newRow("dot") << "./top.txt" << QString();
    QTest::newRow("empty part") << "pos//readme.txt" << QString();
    QTest::newRow("trailing slash") << "pos/" << QString();
    QTest::newRow("absolute") << m_outside + "/secret.txt" << QString();
    QTest::newRow("absolute backslash") << "\\etc\\passwd" << QString();
    QTest::newRow("drive letter") << "C:/VRN_POS/top.txt" << QString();
    QTest::newRow("drive relative") << "c:top.txt" << QString();
    QTest::newRow("control character") << "top\n.txt" << QString();
    // The name itself is harmless here; the refusal has to come from where the link leads. link_in
    // above shows that links as such may be read.
    QTest::newRow("link out") << "link_out" << QString();
    QTest::newRow("through a folder link out") << "dir_out/secret.txt" << QString();
    QTest::newRow("relative link out") << "pos/relative_out" << QString();
}

void TestFileStore::existingFile()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    const FileStore store(m_root);
    const QString path = store.existingFile(name);
    if (content.isEmpty()) {
        QVERIFY2(path.isEmpty(), qPrintable(path));
        return;
    }
    QFile f(path);
    // Opens the returned path and compares the content, which proves that it leads to the intended
    // file and is more than a non-empty string.
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(QString::fromUtf8(f.readAll()), content);
}

void TestFileStore::fileForWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("new top file") << "new.txt" << true;
    QTest::newRow("existing file") << "top.txt" << true;
    QTest::newRow("new folders") << "upload/a/b/c.png" << true;
    QTest::newRow("parent") << "../outside/new.txt" << false;
    QTest::newRow("absolute") << m_outside + "/new.txt" << false;
    QTest::newRow("drive letter") << "D:new.txt" << false;
    QTest::newRow("through a folder link out") << "dir_out/new.txt" << false;
    QTest::newRow("over a link out") << "link_out" << false;
    // Stricter than reading: existingFile follows link_in, but a write over it is refused even
    // though its target lies in the store.
    QTest::newRow("over a link inside") << "link_in" << false;
    QTest::newRow("over a folder") << "pos" << false;
    // top.txt is a file, so no folder of that name can be made to hold x.
    QTest::newRow("under a file") << "top.txt/x" << false;
    QTest::newRow("a file name of the most bytes") << "upload/" + QString(FileStore::maxFileNameBytes, u'a') << true;
    QTest::newRow("a file name a byte too long") << "upload/" + QString(FileStore::maxFileNameBytes + 1, u'a') << false;
    // 81 Korean syllables are 243 bytes in UTF-8.
    QTest::newRow("a file name too long in bytes") << "upload/" + QString(81, QChar(0xD55C)) << false;
    // 250 bytes are more than a file name may have, as the 243 bytes above are already too many.
    // The limit therefore applies to the last part and not to the folders before it.
    QTest::newRow("a folder longer than a file name") << QString(250, u'a') + "/new.txt" << true;
}

void TestFileStore::fileForWrite()
{
    QFETCH(QString, name);
    QFETCH(bool, allowed);
    const FileStore store(m_root);
    const QString path = store.fileForWrite(name);
    QCOMPARE(!path.isEmpty(), allowed);
    if (allowed)
        QVERIFY2(QFileInfo(path).absolutePath().startsWith(store.root()), qPrintable(path));
    // Three of the refused names, by parent, by absolute path and through dir_out, would all have
    // ended up as this file.
    QVERIFY(!QFile::exists(m_outside + QStringLiteral("/new.txt")));
}

void TestFileStore::newFoldersStayInside()
{
    const FileStore store(m_root);
    // The link has to be noticed before folders are made, or sub would appear in the outside
    // folder although the name is refused.
    QVERIFY(store.fileForWrite(QStringLiteral("dir_out/sub/new.txt")).isEmpty());
    QVERIFY(!QFileInfo::exists(m_outside + QStringLiteral("/sub")));
    const QString path = store.fileForWrite(QStringLiteral("made/here/new.txt"));
    QCOMPARE(path, store.root() + QStringLiteral("/made/here/new.txt"));
    QVERIFY(QFileInfo(store.root() + QStringLiteral("/made/here")).isDir());
}

void TestFileStore::nameLimits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("within");

    // Gives count - 1 folders named d and a closing f.txt: parts(3, "/") is d/d/f.txt.
    const auto parts = [](int count, const QString &sep) {
        QStringList list;
        for (int i = 1; i < count; ++i)
            list.append(QStringLiteral("d"));
        list.append(QStringLiteral("f.txt"));
        return list.join(sep);
    };
    QTest::newRow("16 parts") << parts(16, "/") << true;
    QTest::newRow("17 parts") << parts(17, "/") << false;
    QTest::newRow("17 parts with backslashes") << parts(17, "\\") << false;
    // 15 parts joined by slashes and one more after a backslash make 16, so both separators add to
    // the same count.
    QTest::newRow("16 parts mixed") << parts(15, "/") + "\\x" << true;
    // 16 slashes enclose 17 empty parts, one over the limit.
    QTest::newRow("empty parts count") << QString(16, u'/') << false;
    // Within the limits of the whole name, though far longer than maxFileNameBytes. isWithinLimits
    // does not look at the length of a single part, and the test below leaves this row out of its
    // comparison for that reason.
    QTest::newRow("1024 characters") << QString(1024, u'a') << true;
    QTest::newRow("1025 characters") << QString(1025, u'a') << false;
    QTest::newRow("thousands of parts") << QStringLiteral("a/").repeated(5000) + "x" << false;
}

void TestFileStore::nameLimits()
{
    QFETCH(QString, name);
    QFETCH(bool, within);
    QCOMPARE(FileStore::isWithinLimits(name), within);
    // A name beyond the limits is refused as a whole, before any part is
    // looked at; one within them stays subject to the other rules.
    if (!within)
        QVERIFY(FileStore::normalizedName(name).isEmpty());
    else if (!name.contains(u'/') && !name.contains(u'\\') && name.toUtf8().size() <= FileStore::maxFileNameBytes)
        QCOMPARE(FileStore::normalizedName(name), name);
}

void TestFileStore::refusedWriteLeavesNoFolder_data()
{
    QTest::addColumn<QString>("name");
    // With 300 characters the names stay below the limits of 1024 characters and 16 parts, so they
    // are not turned away before any folder is made.
    const QString tooLong(300, u'n');
    // The system refuses a part of 300 characters once the folders before
    // it have been made.
    QTest::newRow("refused after one new folder") << "fresh/" + tooLong + "/new.txt";
    QTest::newRow("refused after several new folders") << "fresh/a/b/c/" + tooLong + "/new.txt";
    QTest::newRow("refused at the first folder") << tooLong + "/fresh/new.txt";
}

void TestFileStore::refusedWriteLeavesNoFolder()
{
    QFETCH(QString, name);
    const FileStore store(m_root);
    // The list starts with an entry of its own to show that a refused call neither clears it nor
    // leaves its folders in it.
    QStringList created{QStringLiteral("untouched")};
    // Listing the top level is enough, since the first part of each refused name would be a new
    // entry there.
    const QStringList before = QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    QVERIFY(store.fileForWrite(name, &created).isEmpty());
    QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    QCOMPARE(created, QStringList{QStringLiteral("untouched")});
}

void TestFileStore::removeFoldersKeepsWhatIsUsed()
{
    const FileStore store(m_root);
    QStringList created;
    const QString path = store.fileForWrite(QStringLiteral("kept/inner/deeper/new.txt"), &created);
    QVERIFY(!path.isEmpty());
    // Folders are listed from the outermost inwards, and just those that the call had to make.
    QCOMPARE(created, (QStringList{store.root() + "/kept", store.root() + "/kept/inner", store.root() + "/kept/inner/deeper"}));
    // Something else placed a file in the middle folder meanwhile.
    writeFile(store.root() + QStringLiteral("/kept/inner/other.txt"), "other");
    // The list still names all three folders, but inner now holds a file, so it and kept must
    // survive. Nothing was written to new.txt, so deeper is empty and can go.
    FileStore::removeFolders(created);
    QVERIFY(!QFileInfo::exists(store.root() + QStringLiteral("/kept/inner/deeper")));
    QVERIFY(QFileInfo::exists(store.root() + QStringLiteral("/kept/inner/other.txt")));

    QStringList none;
    QVERIFY(!store.fileForWrite(QStringLiteral("kept/inner/again.txt"), &none).isEmpty());
    // kept and inner exist already, so there was nothing to make and nothing for a caller to undo.
    QVERIFY(none.isEmpty());
}

QTEST_GUILESS_MAIN(TestFileStore)
#include "tst_filestore.moc"

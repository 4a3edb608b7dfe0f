/*
 * Checks the file functions of the vrn namespace on real files in temporary folders. Each test
 * builds its files with writeRaw(), calls one function, and then looks at the contents, the mode
 * and the names left in the folder, so that a forgotten temporary file shows up too. Moves run
 * through a function pointer, which lets the rename and the copy answer to the same cases. The
 * atomic writes are also checked by inode number, which tells a replaced file from one rewritten
 * in place. The tests rely on Unix modes, links and the umask.
 */
#include "Exception.h"
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets the mode with chmod, because the mode a file is created with is cut by the umask and an
// existing file keeps its old one. A failed check in here marks the running test as failed but
// returns only from this helper.
void writeRaw(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Gives a marker text for a file that cannot be opened, so a missing file is never taken for an
// empty one.
QByteArray readRaw(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Follows links to the file they lead to. The result is zeroed first, so a path that cannot be
// read gives mode 0 and inode 0 rather than leftover memory.
struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Keeps the permission bits with set-user, set-group and sticky, and drops the bits for the file
// type.
mode_t modeOf(const QString &path)
{
    return statOf(path).st_mode & 07777;
}

// Files in the folder, hidden ones (the temporary files) included.
QStringList filesIn(const QString &folder)
{
    // The System filter also brings in links that lead nowhere. Folders are left out, and sorting
    // by name gives the lists a fixed order to compare with.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

using MoveFunction = void (*)(const QString &, const QString &);

} // namespace

// Lets a QVariant carry the function pointer, which the columns of a data table need. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(MoveFunction)

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void fileExists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("exists");
        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("link to a file") << "link" << true;
        QTest::newRow("dangling link") << "dangling" << false;
        QTest::newRow("empty path") << "empty" << false;
    }

    void fileExists()
    {
        QFETCH(QString, kind);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("file"));
        writeRaw(file, "x");
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
        QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link"))));
        // A link can be made to a name that does not exist; this one leads nowhere from the start.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nothing")), dir.filePath(QStringLiteral("dangling"))));
        // Except for "empty", the kind is itself the name in the folder. filePath() of an empty
        // name would not give an empty path, so that case is set apart; "missing" is a name that
        // nothing above creates.
        const QString path = kind == u"empty" ? QString() : dir.filePath(kind);
        QCOMPARE(vrn::fileExists(path), exists);
    }

    void removeFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("file") << "file" << true;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("folder stays") << "folder" << false;
    }

    void removeFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        writeRaw(dir.filePath(QStringLiteral("file")), "x");
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
        const QString path = dir.filePath(kind);
        // Needed to expect the right thing where nothing was removed: a missing path stays absent,
        // while the folder was there before and has to be there afterwards.
        const bool existedBefore = QFileInfo::exists(path);
        QCOMPARE(vrn::removeFile(path), removed);
        QCOMPARE(QFileInfo::exists(path), existedBefore && !removed);
    }

    void makePath_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("made");
        // Two levels at once, with a slash at the end.
        QTest::newRow("nested") << "VRN_POS/Lib/" << true;
        QTest::newRow("existing") << "." << true;
        // "blocker" is a regular file, so no folder can be made below it, nor in its place.
        QTest::newRow("a file in the way") << "blocker/Lib" << false;
        QTest::newRow("the file itself") << "blocker" << false;
    }

    void makePath()
    {
        QFETCH(QString, relative);
        QFETCH(bool, made);
        QTemporaryDir dir;
        writeRaw(dir.filePath(QStringLiteral("blocker")), "x");
        const QString folder = dir.filePath(relative);
        QCOMPARE(vrn::makePath(folder), made);
        // Asks for a folder and not just for existence, since "blocker" exists in both failing
        // cases.
        QCOMPARE(QFileInfo(folder).isDir(), made);
    }

    // The rename and the copy across file systems promise the same result.
    void move_data()
    {
        QTest::addColumn<MoveFunction>("move");
        QTest::addColumn<bool>("targetExists");
        // The column is a uint and the rows must stream exactly that type, hence the u after each
        // mode. The casts to mode_t follow where the value is used.
        QTest::addColumn<uint>("sourceMode");
        QTest::addColumn<QString>("targetName");

        // Pairs each function with the word that starts its row names. Five cases for two
        // functions give ten rows.
        const struct
        {
            const char *name;
            MoveFunction fn;
        } ways[] = {{"rename", &vrn::moveFileReplacing}, {"copy", &vrn::moveFileByCopy}};
        for (const auto &way : ways) {
            const QByteArray w(way.name);
            QTest::newRow(w + ": onto a missing target") << way.fn << false << 0644u << "VRN_POS.exe";
            QTest::newRow(w + ": replacing a target") << way.fn << true << 0644u << "VRN_POS.exe";
            // The target that is replaced has mode 0644, so a result of 0755 can only come from
            // the source.
            QTest::newRow(w + ": executable bit kept") << way.fn << true << 0755u << "VRN_POS.exe";
            QTest::newRow(w + ": private mode kept") << way.fn << false << 0600u << "Config.ini";
            // A name outside ASCII, which has to survive the encoding into a file system path.
            QTest::newRow(w + ": Korean name") << way.fn << true << 0644u << "자료.dll";
        }
    }

    void move()
    {
        QFETCH(MoveFunction, move);
        QFETCH(bool, targetExists);
        QFETCH(uint, sourceMode);
        QFETCH(QString, targetName);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Lib"))));
        const QString source = dir.filePath(QStringLiteral("Lib/") + targetName);
        const QString target = dir.filePath(targetName);
        // 12 bytes of text and 200000 of filling, far longer than the old contents, so a move that
        // stops early cannot pass.
        const QByteArray contents = QByteArray("new version ") + QByteArray(200000, 'n');
        writeRaw(source, contents, mode_t(sourceMode));
        if (targetExists)
            writeRaw(target, "old version", 0644);

        move(source, target);

        QCOMPARE(readRaw(target), contents);
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(uint(modeOf(target)), sourceMode);
        // Folders are not listed, so Lib does not show. A temporary file left beside the target
        // would.
        QCOMPARE(filesIn(dir.path()), QStringList{targetName});
        QCOMPARE(filesIn(dir.filePath(QStringLiteral("Lib"))), QStringList{});
    }

    // A real second file system, where the rename must fall back to the copy.
    void moveAcrossFileSystems()
    {
        const QString shm = QStringLiteral("/dev/shm");
        QTemporaryDir targetDir;
        // Equal device numbers mean that both folders lie on one file system, where a plain rename
        // would work and the copy would not be reached.
        if (!QFileInfo(shm).isWritable() || statOf(shm).st_dev == statOf(targetDir.path()).st_dev)
            QSKIP("no second writable file system");
        // The source lies in shared memory and the target in the usual temporary folder, so the
        // move has to cross over.
        QTemporaryDir sourceDir(shm + QStringLiteral("/vrn-files-XXXXXX"));
        QVERIFY(sourceDir.isValid());
        const QString source = sourceDir.filePath(QStringLiteral("VRN_POS.exe"));
        const QString target = targetDir.filePath(QStringLiteral("VRN_POS.exe"));
        writeRaw(source, "staged", 0755);
        writeRaw(target, "installed", 0644);

        vrn::moveFileReplacing(source, target);

        QCOMPARE(readRaw(target), QByteArray("staged"));
        // The mode has to come along in the copy; the file replaced had 0644.
        QCOMPARE(uint(modeOf(target)), 0755u);
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(filesIn(targetDir.path()), QStringList{QStringLiteral("VRN_POS.exe")});
    }

    void moveOntoItselfKeepsTheFile_data()
    {
        QTest::addColumn<MoveFunction>("move");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("rename") << &vrn::moveFileReplacing << false;
        QTest::newRow("copy") << &vrn::moveFileByCopy << false;
        // The two paths differ as text here but lead to the same file, so comparing the paths
        // alone would not notice it.
        QTest::newRow("copy through a link") << &vrn::moveFileByCopy << true;
    }

    void moveOntoItselfKeepsTheFile()
    {
        QFETCH(MoveFunction, move);
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("VRN_POS.exe"));
        writeRaw(file, "only copy");
        QString other = file;
        if (throughLink) {
            other = dir.filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(file, other));
        }
        // A copy that emptied the target first, or removed the source afterwards, would lose the
        // one set of contents there is.
        move(file, other);
        QCOMPARE(readRaw(file), QByteArray("only copy"));
    }

    void moveFailures_data()
    {
        QTest::addColumn<MoveFunction>("move");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("named"); // the path the message names
        QTest::newRow("rename: missing source") << &vrn::moveFileReplacing << "none" << "t" << "none";
        QTest::newRow("copy: missing source") << &vrn::moveFileByCopy << "none" << "t" << "none";
        QTest::newRow("rename: missing target folder") << &vrn::moveFileReplacing << "s" << "no/t" << "no/t";
        // The copy reports the folder it cannot write into, while the rename reports the target
        // path itself.
        QTest::newRow("copy: missing target folder") << &vrn::moveFileByCopy << "s" << "no/t" << "no";
        QTest::newRow("copy: folder as source") << &vrn::moveFileByCopy << "folder" << "t" << "folder";
    }

    void moveFailures()
    {
        QFETCH(MoveFunction, move);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, named);
        QTemporaryDir dir;
        writeRaw(dir.filePath(QStringLiteral("s")), "source");
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
        try {
            move(dir.filePath(source), dir.filePath(target));
            QFAIL("no exception");
        } catch (const vrn::Exception &e) {
            // The full path is looked for, so a message with just the bare file name does not
            // pass.
            QVERIFY2(e.message().contains(dir.filePath(named)), qPrintable(e.message()));
        }
        // Holds in every case, also where "s" was not the source: a failed move must not cost the
        // file, and no half-made target may appear.
        QCOMPARE(readRaw(dir.filePath(QStringLiteral("s"))), QByteArray("source"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("t"))));
    }

    // A running executable cannot be opened for writing; it can only be
    // replaced by a rename, which leaves the running image untouched.
    void runningExecutableIsReplaced_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("rename") << "rename";
        QTest::newRow("copy") << "copy";
        QTest::newRow("atomic write") << "write";
    }

    void runningExecutableIsReplaced()
    {
        QFETCH(QString, way);
        // A copy of a real program is needed, since the system protects the image of a running
        // process and not just any open file.
        const QString sleepBinary = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        if (sleepBinary.isEmpty())
            QSKIP("no sleep program");
        QTemporaryDir dir;
        const QString running = dir.filePath(QStringLiteral("VRN_POS.exe"));
        QVERIFY(QFile::copy(sleepBinary, running));
        // Makes the copy executable whatever mode came along with it.
        QCOMPARE(::chmod(QFile::encodeName(running).constData(), 0755), 0);
        QProcess process;
        process.start(running, {QStringLiteral("30")});
        QVERIFY(process.waitForStarted());
        // Runs on every way out, a failed check included. It is declared after the process and the
        // folder, so the program has ended before either of them is destroyed.
        const auto stop = qScopeGuard([&process] {
            process.kill();
            process.waitForFinished();
        });
        QFile inPlace(running);
        // Proves the premise first: if this open succeeded, the three ways below would show
        // nothing about a running image.
        QVERIFY2(!inPlace.open(QIODevice::ReadWrite), "an in-place write of a running image should fail");

        const QByteArray replacement("replacement");
        const QString staged = dir.filePath(QStringLiteral("staged"));
        writeRaw(staged, replacement, 0755);
        if (way == u"rename")
            vrn::moveFileReplacing(staged, running);
        else if (way == u"copy")
            vrn::moveFileByCopy(staged, running);
        else
            vrn::writeFileAtomically(running, replacement);

        QCOMPARE(readRaw(running), replacement);
        // The program sleeps for 30 seconds, far longer than the replacing takes, so it would have
        // ended by now only if the replacing had disturbed it.
        QCOMPARE(process.state(), QProcess::Running);
    }

    void atomicWriteKeepsMappedContents()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Common.dll"));
        writeRaw(file, "old bytes");
        QFile mapped(file);
        QVERIFY(mapped.open(QIODevice::ReadOnly));
        // The mapping stays tied to the file opened here, even when its name later leads to
        // another one.
        const uchar *view = mapped.map(0, mapped.size());
        QVERIFY(view);
        const ino_t before = statOf(file).st_ino;

        vrn::writeFileAtomically(file, "NEW BYTES");

        // Old and new contents are both 9 bytes long, so a write into the same file would show
        // through the mapping as "NEW BYTES".
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(view), 9), QByteArray("old bytes"));
        QCOMPARE(readRaw(file), QByteArray("NEW BYTES"));
        // The old file is still mapped and its inode number cannot be given out again, so a
        // different number shows that a new file took the name.
        QVERIFY(statOf(file).st_ino != before);
    }

    void atomicWriteModes_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<uint>("existingMode");
        QTest::addColumn<uint>("umask");
        QTest::addColumn<uint>("expectedMode");
        // A new file starts from 0666 and loses the bits of the umask: without 022 that is 0644,
        // and without 077 it is 0600.
        QTest::newRow("new file, umask 022") << false << 0u << 022u << 0644u;
        QTest::newRow("new file, umask 077") << false << 0u << 077u << 0600u;
        // An existing file passes its mode on. As a new file it would get 0644 here, and 0666 in
        // the row below, where the umask takes nothing away.
        QTest::newRow("existing executable kept") << true << 0755u << 022u << 0755u;
        QTest::newRow("existing private file kept") << true << 0600u << 000u << 0600u;
    }

    void atomicWriteModes()
    {
        QFETCH(bool, exists);
        QFETCH(uint, existingMode);
        QFETCH(uint, umask);
        QFETCH(uint, expectedMode);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Update.ini"));
        if (exists)
            writeRaw(file, "before", mode_t(existingMode));
        // The umask belongs to the whole process, so the guard puts it back on every way out;
        // otherwise a failed check would change the modes in later tests.
        const mode_t previous = ::umask(mode_t(umask));
        const auto restore = qScopeGuard([previous] { ::umask(previous); });
        vrn::writeFileAtomically(file, "[UPDATE]\n");
        QCOMPARE(readRaw(file), QByteArray("[UPDATE]\n"));
        QCOMPARE(uint(modeOf(file)), expectedMode);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("Update.ini")});
    }

    void atomicWriteOfEmptyAndLargeContents_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("later");
        QTest::newRow("empty") << QByteArray() << false;
        // 4 << 20 is 4194304 bytes. The two large rows use different filling bytes.
        QTest::newRow("4 MiB") << QByteArray(4 << 20, '\x5a') << false;
        QTest::newRow("4 MiB, flushed later") << QByteArray(4 << 20, '\x5b') << true;
    }

    void atomicWriteOfEmptyAndLargeContents()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, later);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("data"));
        // The file exists beforehand, so writing empty contents has to leave a file of length 0
        // and not the old text or no file.
        writeRaw(file, "previous");
        // With Later the write is flushed afterwards through its folder, by syncFileSystemOf().
        // The contents and the folder have to look the same either way.
        vrn::writeFileAtomically(file, contents, later ? vrn::FileSync::Later : vrn::FileSync::Now);
        if (later)
            vrn::syncFileSystemOf(dir.path());
        QCOMPARE(readRaw(file), contents);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("data")});
    }

    // "link" is a link to the file, "chain" a relative link to that link,
    // "dangling" a link to a file that does not exist yet.
    void saveFollowsLinks_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::newRow("the file itself") << "Config.ini";
        QTest::newRow("through a link") << "link";
        QTest::newRow("through a relative link to a link") << "chain";
        QTest::newRow("through a dangling link") << "dangling";
    }

    void saveFollowsLinks()
    {
        QFETCH(QString, saved);
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real"));
        QVERIFY(QDir().mkpath(real));
        const QString file = real + QStringLiteral("/Config.ini");
        // 0640 differs from what a new file gets under a usual umask, so a mode that was not
        // carried over shows.
        writeRaw(file, "old", 0640);
        QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link"))));
        // The link stores the bare text "link", which is looked up from the folder of the link and
        // not from the working directory. Resolving it against the wrong folder would miss the
        // file.
        QCOMPARE(::symlink("link", QFile::encodeName(dir.filePath(QStringLiteral("chain"))).constData()), 0);
        QVERIFY(QFile::link(real + QStringLiteral("/New.ini"), dir.filePath(QStringLiteral("dangling"))));
        const QString path = saved == u"Config.ini" ? file : dir.filePath(saved);
        // Where the bytes must end up. For "dangling" that is New.ini, which the save has to
        // create.
        const QString target = saved == u"dangling" ? real + QStringLiteral("/New.ini") : file;

        vrn::saveFileAtomically(path, "new");

        QCOMPARE(readRaw(target), QByteArray("new"));
        QCOMPARE(readRaw(path), QByteArray("new"));
        // A rename onto the path as given would put a regular file in place of the link; the
        // contents would be right and the link gone.
        QVERIFY(QFileInfo(dir.filePath(saved)).isSymLink() || saved == u"Config.ini");
        // New.ini had no mode to keep, so the dangling case is left out.
        if (target == file)
            QCOMPARE(uint(modeOf(file)), 0640u);
        // The real file lies one folder down and folders are not listed, so exactly the three
        // links remain.
        QCOMPARE(filesIn(dir.path()), (QStringList{"chain", "dangling", "link"}));
    }

    // A read-only file, the Windows attribute's counterpart, is not
    // replaced; the reason names the path written.
    void saveRefusesReadOnlyFiles_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::newRow("the file itself") << "Config.ini";
        QTest::newRow("through a link") << "link";
    }

    void saveRefusesReadOnlyFiles()
    {
        QFETCH(QString, saved);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Config.ini"));
        // Mode 0444 alone would not stop a replacement, because a rename needs write permission on
        // the folder and not on the file. The refusal has to come from a check of the file.
        writeRaw(file, "[UserInfo]\nUserID=ADMIN\n", 0444);
        QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link"))));
        const ino_t before = statOf(file).st_ino;
        try {
            vrn::saveFileAtomically(dir.filePath(saved), "x");
            QFAIL("no exception");
        } catch (const vrn::Exception &e) {
            // Through a link the message has to give the path of the link, the one the caller
            // knows, and not that of the file behind it.
            QVERIFY2(e.message().contains(dir.filePath(saved)), qPrintable(e.message()));
        }
        QCOMPARE(readRaw(file), QByteArray("[UserInfo]\nUserID=ADMIN\n"));
        // The same inode shows that the file was left alone and not replaced by an equal copy.
        QCOMPARE(statOf(file).st_ino, before);
        QCOMPARE(uint(modeOf(file)), 0444u);
        QCOMPARE(filesIn(dir.path()), (QStringList{"Config.ini", "link"}));
    }

    void atomicWriteFailureLeavesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("missing/Config.ini"));
        // The folder "missing" does not exist, and the write does not make it.
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, vrn::writeFileAtomically(file, "x"));
        QVERIFY(!QFileInfo::exists(file));

        // A folder in the file's place: the rename fails and no temporary
        // file stays behind.
        const QString folder = dir.filePath(QStringLiteral("Config.ini"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, vrn::writeFileAtomically(folder, "x"));
        // The folder itself is not listed, so an empty list means that no temporary file is left.
        QCOMPARE(filesIn(dir.path()), QStringList{});
    }
};

// Runs without a graphical application, so the tests need no display.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"

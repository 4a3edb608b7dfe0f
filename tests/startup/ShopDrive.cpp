/*
 * Builds a drive C for the startup tests by running cmake's install step, then reads back what was
 * installed. A staged copy is made from the installed executable, so install() has to succeed
 * before stage() is called. Facts about ELF files come from the text that readelf and ldd print.
 * Failures return as text or as marker values, which the calling test has to check.
 */
#include "ShopDrive.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#ifndef VRN_CMAKE_COMMAND
#error "VRN_CMAKE_COMMAND must name the cmake that installs the shell"
#endif
#ifndef VRN_BUILD_TREE
#error "VRN_BUILD_TREE must name the build folder to install from"
#endif

namespace {

// Returns what the program prints, or a marker if it does not start, crashes, exits with an error
// or needs over 30 seconds. Neither parser below accepts the marker as a line, so their results
// are then empty.
QString programOutput(const QString &program, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The C locale keeps the output untranslated for the parsers, and without LD_LIBRARY_PATH ldd
    // has to find libraries by run path or system default.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

QString ShopDrive::install() const
{
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(VRN_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(VRN_BUILD_TREE), QStringLiteral("--prefix"), driveC,
                 QStringLiteral("--component"), QStringLiteral("shell")});
    if (!cmake.waitForFinished(120000) || cmake.exitStatus() != QProcess::NormalExit
        || cmake.exitCode() != 0)
        return cmake.errorString() + u'\n' + QString::fromLocal8Bit(cmake.readAll());
    // cmake also exits with 0 when no install rule belongs to the component, so the result is
    // checked on the disk.
    if (!QFileInfo(installed()).isExecutable())
        return QStringLiteral("nothing installed at ") + installed();
    return {};
}

void ShopDrive::stage(const QString &path, const QByteArray &version) const
{
    // Bytes after the end of an ELF image are not loaded, so the copy differs in content but keeps
    // the same dynamic section.
    shopfiles::writeFile(path, shopfiles::readFile(installed()) + version, shopfiles::Executable);
}

namespace shopfiles {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    // QVERIFY returns from this function alone: the test is marked as failed, but its caller runs
    // on.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QVERIFY(f.setPermissions(permissions));
}

QStringList dynamicEntries(const QString &file, const QString &kind)
{
    QStringList entries;
    const QString marker = u'(' + kind + u')';
    const QString section = programOutput(QStringLiteral("readelf"), {QStringLiteral("-d"), file});
    for (const QString &line : section.split(u'\n')) {
        if (!line.contains(marker))
            continue;
        // The value stands in brackets: [$ORIGIN:$ORIGIN/..] gives two run path entries, while a
        // NEEDED name is kept whole.
        const qsizetype open = line.indexOf(u'[');
        const qsizetype close = line.lastIndexOf(u']');
        if (open < 0 || close < open)
            return {QStringLiteral("<unreadable: %1>").arg(line)};
        const QString value = line.mid(open + 1, close - open - 1);
        entries += kind == u"NEEDED" ? QStringList{value} : value.split(u':');
    }
    return entries;
}

QHash<QString, QString> resolvedLibraries(const QString &file)
{
    QHash<QString, QString> resolved;
    for (const QString &line : programOutput(QStringLiteral("ldd"), {file}).split(u'\n')) {
        const QStringList words = line.simplified().split(u' ');
        // A line reads "libx.so => /path/libx.so (address)". For "libx.so => not found" the third
        // word is "not", and the library is kept with an empty path; lines without the arrow are
        // skipped.
        if (words.size() >= 3 && words.at(1) == u"=>")
            resolved.insert(words.at(0), words.at(2) == u"not" ? QString() : words.at(2));
    }
    return resolved;
}

} // namespace shopfiles

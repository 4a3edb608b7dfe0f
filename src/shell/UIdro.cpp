/*
 * Prepares and stops the separate RFID reader program: writes its settings file, presses its stop
 * button through its window, or ends its process. The two stopping functions block the calling
 * thread while they sleep.
 */
#include "UIdro.h"

#include "IniFile.h"
#include "ProcessList.h"
#include "TopLevelWindows.h"

#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>
#include <QThread>

#include <utility>

namespace {

constexpr char kRfidSettingsFile[] = "MI900RWICFG.ini";
constexpr std::pair<const char *, const char *> kRfidSettings[] = {
    {"Power", "150"}, {"SleepTime", "400"}, {"ReportTime", "2"}, {"Continue", "0"}, {"AutoStart", "1"}};

constexpr char kRfidWindowTitle[] = "id900_dservice";
constexpr char kRfidStopCaption[] = "읽기정지";
constexpr char kRfidServiceImage[] = "ID900_DService.exe";
constexpr int kRfidPressDelay = 50;
constexpr int kRfidKillDelay = 500;
// How long the service has to end on its own before it is killed.
constexpr int kRfidEndGrace = 1000;

} // namespace

void CreateRfidSettingsFile(const QString &AppPath)
{
    // The name is appended directly, so AppPath has to end with a separator.
    const QString fileName = AppPath + QLatin1String(kRfidSettingsFile);
    // An existing file is left alone, which keeps settings changed since it was created.
    if (QFileInfo::exists(fileName))
        return;
    QList<QPair<QString, QString>> values;
    for (const auto &[key, value] : kRfidSettings)
        values.append({QLatin1String(key), QLatin1String(value)});
    vrn::IniFile(fileName).writeStrings(QStringLiteral("CONFIG"), values);
}

void StopRfidReading()
{
    const QString window = vrn::findTopLevelWindow(QLatin1String(kRfidWindowTitle));
    QThread::msleep(kRfidPressDelay);
    // With no such window the handle is empty and the press does nothing; the result is ignored,
    // so stopping is best effort.
    vrn::pressChildButton(window, QString::fromUtf8(kRfidStopCaption));
}

void KillRfidService()
{
    vrn::endOwnProcesses(QLatin1String(kRfidServiceImage), kRfidEndGrace);
    // Waits a further 500 ms before returning, whether or not a process was found.
    QThread::msleep(kRfidKillDelay);
}

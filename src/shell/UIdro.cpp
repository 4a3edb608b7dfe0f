#include "UIdro.h"

#include "IniFile.h"

#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>

#include <utility>

namespace {

constexpr char kRfidSettingsFile[] = "MI900RWICFG.ini";
constexpr std::pair<const char *, const char *> kRfidSettings[] = {
    {"Power", "150"}, {"SleepTime", "400"}, {"ReportTime", "2"}, {"Continue", "0"}, {"AutoStart", "1"}};

} // namespace

void CreateRfidSettingsFile(const QString &AppPath)
{
    const QString fileName = AppPath + QLatin1String(kRfidSettingsFile);
    if (QFileInfo::exists(fileName))
        return;
    QList<QPair<QString, QString>> values;
    for (const auto &[key, value] : kRfidSettings)
        values.append({QLatin1String(key), QLatin1String(value)});
    vrn::IniFile(fileName).writeStrings(QStringLiteral("CONFIG"), values);
}

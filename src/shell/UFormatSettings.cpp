/*
 * Converts dates and times to text and back through one shared pair of formats, which SetCurrent
 * replaces for all later calls.
 */
#include "UFormatSettings.h"

#include <QLocale>

namespace {

TFormatSettings &current()
{
    // Filled on first use, so the system locale is read once and later changes to it are not
    // picked up.
    static TFormatSettings settings{QLocale::system().dateFormat(QLocale::ShortFormat),
                                    QLocale::system().timeFormat(QLocale::LongFormat)};
    return settings;
}

} // namespace

TFormatSettings TFormatSettings::ShellFormats()
{
    return {QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")};
}

void TFormatSettings::SetCurrent(const TFormatSettings &settings)
{
    current() = settings;
}

QString DateToStr(const QDate &date)
{
    return date.toString(current().ShortDateFormat);
}

QDate StrToDate(const QString &text)
{
    // Outer blanks are ignored, but the rest must fit exactly: with "yyyy-MM-dd", "2024-3-5" gives
    // an invalid date.
    return QDate::fromString(text.trimmed(), current().ShortDateFormat);
}

QString TimeToStr(const QTime &time)
{
    return time.toString(current().LongTimeFormat);
}

QTime StrToTime(const QString &text)
{
    return QTime::fromString(text.trimmed(), current().LongTimeFormat);
}

QString DateTimeToStr(const QDateTime &dateTime)
{
    return DateToStr(dateTime.date()) + u' ' + TimeToStr(dateTime.time());
}

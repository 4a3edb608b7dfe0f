#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The process-wide formats in which dates and times are shown and read. The
// main window sets the shell's formats at its creation, "yyyy-MM-dd" and
// "HH:mm:ss"; until then they are the system locale's. QLocale offers no
// way to change a locale's own formats, so whatever shows or reads a date
// with the default formats goes through here rather than through QLocale.
struct TFormatSettings
{
    QString ShortDateFormat;
    QString LongTimeFormat;

    static TFormatSettings ShellFormats();
    static void SetCurrent(const TFormatSettings &settings);
};

// With the current formats; text that does not match gives an invalid value.
QString DateToStr(const QDate &date);
QDate StrToDate(const QString &text);
QString TimeToStr(const QTime &time);
QTime StrToTime(const QString &text);
// The date, a blank and the time.
QString DateTimeToStr(const QDateTime &dateTime);

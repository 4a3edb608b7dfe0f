/*
 * Starts from the year, month and day of the business date and overwrites as many of them, from
 * the right, as the typed digits cover. The parts are then joined and parsed as one date, with the
 * business date as the fallback.
 */
#include "USmartDate.h"

#include <QDate>
#include <QString>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

bool isPlainDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

bool ParseSmartDate(const QString &Text, QDate &Date, const QString &LoginDt)
{
    QString year = LoginDt.mid(0, 4);
    QString month = LoginDt.mid(5, 2);
    QString day = LoginDt.mid(8, 2);

    // Removing the hyphens lets a full "2024-05-17" take the eight-digit branch.
    const QString s = QString(Text).remove(u'-').trimmed();
    bool isInteger = false;
    s.toInt(&isInteger);
    // Signs and other integer forms would split into wrong parts.
    if (isInteger && isPlainDigits(s)) {
        const qsizetype n = s.size();
        if (n == 8) {
            year = s.mid(0, 4);
            month = s.mid(4, 2);
            day = s.mid(6, 2);
        } else if (n >= 5 && n <= 7) {
            // With business date 2024-05-17, "50612" has n = 5: "202" + "5" gives 2025, then month
            // 06 and day 12.
            year = year.left(8 - n) + s.left(n - 4);
            month = s.mid(n - 4, 2);
            day = s.right(2);
        } else if (n == 3 || n == 4) {
            month = s.left(n - 2);
            day = s.right(2);
        } else if (n <= 2) {
            day = s;
        }
    }

    const QString text = QString::asprintf("%.2d-%.2d-%.2d", year.toInt(), month.toInt(), day.toInt());
    Date = QDate::fromString(text, kDateFormat);
    // A month 13 or a day 0 ends here. Nine or more digits changed no part above.
    if (!Date.isValid())
        Date = QDate::fromString(LoginDt, kDateFormat);
    return Date.isValid();
}

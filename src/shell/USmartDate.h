#pragma once

class QDate;
class QString;

// What a short text typed into a date editor means, read against the
// business date LoginDt ("yyyy-MM-dd"): digits fill the date from the right
// (day; month and day; year digits, month and day), the rest comes from the
// business date. A text that makes no date gives the business date. False
// only when the business date itself is not a date.
bool ParseSmartDate(const QString &Text, QDate &Date, const QString &LoginDt);

/*
 * Checks typed text and names the message for what is wrong with it; an EntryProblem carries the
 * result from the checks to problemMessageKey.
 */
#include "EntryRules.h"

#include <QRegularExpression>

namespace vrn::modules {

EntryProblem checkRequired(const QString &text)
{
    return text.trimmed().isEmpty() ? EntryProblem::Missing : EntryProblem::None;
}

EntryProblem checkWholeNumber(const QString &text, qint64 minimum, bool zeroAllowed)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return EntryProblem::Missing;
    // At most 15 digits, so toLongLong below cannot overflow; "+5" and "1.5" do not match.
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]{1,15}$"));
    if (!wholeNumber.match(value).hasMatch())
        return EntryProblem::NotANumber;
    const qint64 number = value.toLongLong();
    // With minimum -5 and zeroAllowed false, -3 passes and 0 is refused.
    if (number < minimum || (number == 0 && !zeroAllowed))
        return EntryProblem::OutOfRange;
    return EntryProblem::None;
}

QString problemMessageKey(EntryProblem problem)
{
    switch (problem) {
    case EntryProblem::None:
        break;
    case EntryProblem::Missing:
        return QStringLiteral("MSG_M01");
    case EntryProblem::NotANumber:
        return QStringLiteral("MSG_M02");
    case EntryProblem::OutOfRange:
        return QStringLiteral("MSG_C01");
    }
    return {};
}

} // namespace vrn::modules

#pragma once

#include <QString>
#include <QtGlobal>

namespace vrn::modules {

// What is wrong with a value typed into an entry field.
enum class EntryProblem { None, Missing, NotANumber, OutOfRange };

EntryProblem checkRequired(const QString &text);
// Digits with an optional leading minus, blanks around allowed; at least
// minimum, and not zero unless zeroAllowed.
EntryProblem checkWholeNumber(const QString &text, qint64 minimum, bool zeroAllowed);

// The message key that tells the user about the problem; it has a %s for
// the caption of the field.
QString problemMessageKey(EntryProblem problem);

} // namespace vrn::modules

#pragma once

#include <QString>

namespace vrn {
class DataSet;
}

namespace vrn::common {

// The rows of the dataset as text, in row order whatever the cursor: one line
// a row, lines ended by CR LF, values separated by a tab, a missing value
// empty, a date and time as ISO text with milliseconds, bytes as base64. A
// backslash, tab, CR or LF inside a value is written as "\\", "\t", "\r" or
// "\n", so every line is one row. fields is a comma list of field names
// (blanks around names ignored), empty for all fields in their order; with
// withHeader the first line holds the field names. Raises vrn::Exception for
// a field the dataset does not have.
QString dataSetToText(const DataSet &dataSet, const QString &fields, bool withHeader);

} // namespace vrn::common

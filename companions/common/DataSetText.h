#pragma once

#include <QString>

class QDateTime;
class QVariant;

namespace vrn {
class DataSet;
}

namespace vrn::common {

// The dataset as the server's procedures take it in P_DATA: the wire's table
// form ({"columns": [{"name", "type"}], "rows": [[...]]}, null for a missing
// value, a date and time as ISO 8601 text, bytes as base64) as compact UTF-8
// JSON, then base64 with padding, so that no value needs quoting in a
// parameter string. fields is a comma list of field names (blanks around
// names ignored) that selects and orders the columns, empty for all fields in
// their order. With changedOnly only the rows inserted or modified since the
// dataset was loaded go (DataSet::rowChange); deleted rows never go. Raises
// vrn::Exception for a field the dataset does not have or a value its field's
// type cannot hold.
QString dataSetToText(const DataSet &dataSet, const QString &fields, bool changedOnly);

// The dataset of a text made by dataSetToText. Raises vrn::Exception for text
// that is not one, a cell whose kind disagrees with its column included.
DataSet dataSetFromText(const QString &text);

// A cell as a date and time: a date or date-time value as it is, a text
// read as ISO 8601 (with milliseconds); invalid when it is none of them.
QDateTime dateTimeOf(const QVariant &value);

} // namespace vrn::common

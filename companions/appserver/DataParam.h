#pragma once

#include "Table.h"

#include <QString>

namespace vrn::appserver {

// The rows a client sends in one parameter (P_DATA): the wire's table form
// as compact UTF-8 JSON, then base64 (standard alphabet, padded), which keeps
// the parameter string's quoting out of it.
class DataParam
{
public:
    static constexpr qsizetype maxColumns = 256;
    static constexpr qsizetype defaultMaxRows = 10000;

    // The table of the text. Every value must fit its column's type (null
    // where a value is missing) and every row must have one value a column;
    // more than maxColumns columns or maxRows rows are refused before any
    // value is read. Throws vrn::Exception otherwise.
    static Table decode(const QString &text, qsizetype maxRows = defaultMaxRows);
};

} // namespace vrn::appserver

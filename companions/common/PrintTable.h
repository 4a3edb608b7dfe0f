#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <Qt>

#include <functional>
#include <vector>

namespace vrn::common {

struct PrintColumn
{
    QString caption;
    // In the pixels of the screen the table was taken from.
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// A header over one column or over several side by side.
struct PrintHeaderCell
{
    QString text;
    // 0 for a column that the cell before covers.
    int span = 1;
};

struct PrintRow
{
    // A group row prints its caption across the whole row, indented by its
    // level.
    bool group = false;
    int level = 0;
    // An open group's caption stays on the page of its first member.
    bool keepWithNext = false;
    // A total line, printed in bold on a shaded band.
    bool total = false;
};

// What goes on paper, independent of the control it came from: the columns
// in their printed order, one entry a printed row, and the texts fetched as
// the pages are painted, so that a large grid is not copied.
struct PrintTable
{
    QString title;
    QFont font;
    // Of the screen the widths and the group indent are measured on.
    int screenDpi = 96;
    QList<PrintColumn> columns;
    // Header rows above the columns' captions, one cell a column, repeated
    // on every page with them (a pivot grid's column fields).
    QList<QList<PrintHeaderCell>> upperHeaders;
    std::vector<PrintRow> rows;
    // The text of a row's cell in a printed column; for a group row the
    // column is ignored and the text is its caption.
    std::function<QString(int row, int column)> text;
    // False once the control the texts come from is gone; empty for a
    // table that does not depend on one.
    std::function<bool()> sourceAlive;
};

} // namespace vrn::common

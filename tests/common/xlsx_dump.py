#!/usr/bin/env python3
"""Prints a workbook as JSON, read by openpyxl, for the export tests."""
import datetime
import json
import sys

import openpyxl


def cell_of(cell):
    value = cell.value
    if value is None:
        return {"type": "empty"}
    if isinstance(value, bool):
        kind = "boolean"
    elif isinstance(value, (int, float)):
        kind = "number"
    elif isinstance(value, datetime.datetime):
        kind = "date"
        value = value.isoformat(timespec="milliseconds")
    elif isinstance(value, str):
        kind = "formula" if cell.data_type == "f" else "string"
    else:
        kind = type(value).__name__
    return {"type": kind, "value": value, "format": cell.number_format, "bold": bool(cell.font.b)}


book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
print(json.dumps({
    "sheets": book.sheetnames,
    "title": book.properties.title,
    "freeze": sheet.freeze_panes,
    "rows": [[cell_of(c) for c in row] for row in sheet.iter_rows()],
    "levels": [sheet.row_dimensions[r].outlineLevel for r in range(1, sheet.max_row + 1)],
    "widths": [sheet.column_dimensions[openpyxl.utils.get_column_letter(c)].width
               for c in range(1, sheet.max_column + 1)],
}, ensure_ascii=False))

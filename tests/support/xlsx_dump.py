#!/usr/bin/python3
"""Prints an .xlsx workbook as JSON, read by openpyxl: for every cell its
value, whether it is a number, its number format, the text that format
shows (for the formats the program writes), and its look; the looks of
formatted rows. What an independent reader makes of the files the program
writes."""
import json
import sys

import openpyxl


def shown(value, fmt):
    """The text a number shows under "0", "0.00" or "0.0E-00" ("General": the shortest)."""
    if fmt == "General":
        return repr(value) if not float(value).is_integer() else str(int(value))
    mantissa, _, exponent = fmt.partition("E-")
    decimals = len(mantissa.partition(".")[2])
    if not exponent:
        return f"{value:.{decimals}f}"
    m, e = f"{value:.{decimals}e}".split("e")
    e = int(e)
    return f"{m}E{'-' if e < 0 else ''}{abs(e):0{len(exponent)}d}"


def rgb(colour):
    return colour.rgb[-6:] if colour is not None and isinstance(colour.rgb, str) else None


def look(font, fill):
    return {"bold": bool(font.b), "italic": bool(font.i), "font": rgb(font.color),
            "fill": rgb(fill.fgColor) if fill is not None and fill.fill_type == "solid" else None}


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    sheets = []
    for sheet in book.worksheets:
        cells = {}
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                number = isinstance(cell.value, (int, float))
                entry = {"value": cell.value, "number": number, "format": cell.number_format,
                         "text": shown(cell.value, cell.number_format) if number else cell.value}
                entry.update(look(cell.font, cell.fill))
                cells[f"{cell.row - 1},{cell.column - 1}"] = entry
        rows = {}
        for index, dim in sheet.row_dimensions.items():
            if dim.s:
                rows[str(index - 1)] = look(dim.font, dim.fill)
        sheets.append({"name": sheet.title, "active": book.active == sheet, "cells": cells, "rowStyles": rows})
    print(json.dumps({"sheets": sheets}))


main()

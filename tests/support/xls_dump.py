#!/usr/bin/python3
"""Prints an .xls workbook as JSON, read by xlrd with its formatting: what an
independent reader makes of the files the program writes."""
import json
import sys

import xlrd


def style(book, xf_index):
    xf = book.xf_list[xf_index]
    font = book.font_list[xf.font_index]
    fill = xf.background.pattern_colour_index if xf.background.fill_pattern == 1 else None
    return {"bold": bool(font.bold), "italic": bool(font.italic),
            "font": font.colour_index, "fill": fill}


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True, ragged_rows=True)
    sheets = []
    for sheet in book.sheets():
        cells = {}
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                entry = {"value": cell.value, "style": style(book, cell.xf_index)}
                if cell.ctype == xlrd.XL_CELL_BLANK:
                    entry["value"] = None
                cells["%d,%d" % (r, c)] = entry
        rows = {str(r): style(book, info.xf_index) for r, info in sheet.rowinfo_map.items()
                if info.has_default_xf_index}
        columns = {str(c): {"width": info.width, "style": style(book, info.xf_index)}
                   for c, info in sheet.colinfo_map.items()}
        sheets.append({"name": sheet.name, "selected": bool(sheet.sheet_selected),
                       "rows": sheet.nrows, "columns": sheet.ncols,
                       "cells": cells, "rowStyles": rows, "columnInfo": columns})
    json.dump({"sheets": sheets}, sys.stdout)


main()

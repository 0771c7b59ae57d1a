#!/usr/bin/python3
"""Writes the first sheet of an .xls workbook (read by xlrd) as an .xlsx
(openpyxl; the first row bold) or .ods (odfpy) workbook of the same name,
cells and types: the batch template as another spreadsheet program saves
it. The build writes ApplicationScenarios.xlsx with it; the tests the .ods.
Usage: openxml_copy.py IN.xls OUT.xlsx|OUT.ods"""
import sys

import xlrd


def cells(path):
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            row.append(None if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK) else cell.value)
        rows.append(row)
    return sheet.name, rows


def write_xlsx(name, rows, out):
    import openpyxl
    from openpyxl.styles import Font
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = name
    for r, row in enumerate(rows, 1):
        for c, value in enumerate(row, 1):
            if value is not None:
                sheet.cell(row=r, column=c, value=value).font = Font(bold=r == 1)
    book.save(out)


def write_ods(name, rows, out):
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.table import Table, TableCell, TableRow
    from odf.text import P
    doc = OpenDocumentSpreadsheet()
    table = Table(name=name)
    for row in rows:
        tr = TableRow()
        for value in row:
            if value is None:
                tc = TableCell()
            elif isinstance(value, float):
                tc = TableCell(valuetype="float", value=repr(value))
                tc.addElement(P(text=repr(value)))
            else:
                tc = TableCell(valuetype="string")
                tc.addElement(P(text=value))
            tr.addElement(tc)
        table.addElement(tr)
    doc.spreadsheet.addElement(table)
    doc.save(out)


def main():
    name, rows = cells(sys.argv[1])
    out = sys.argv[2]
    (write_ods if out.endswith(".ods") else write_xlsx)(name, rows, out)


main()

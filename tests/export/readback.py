#!/usr/bin/python3
"""Reads exported files back with independent readers and prints what they hold as JSON.

    readback.py xls FILE          xlrd (with formatting): sheets, cells, hidden columns, red rows
    readback.py xlsx FILE         xlrd for the cells, the package's XML for hidden columns and red rows
    readback.py calc FILE...      LibreOffice Calc converts each workbook to CSV: the cells
    readback.py writer FILE...    LibreOffice Writer converts each document to HTML: the table

A missing reader is an error (exit 2), never a quiet pass.
"""
import csv
import html.parser
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

RED = 10  # palette index of red in a BIFF8 workbook


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def xlrd_module():
    try:
        import xlrd
    except ImportError:
        fail("xlrd is not installed (Debian: python3-xlrd)")
    return xlrd


def read_xls(path):
    xlrd = xlrd_module()
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    rows, red, types = [], [], set()
    for r in range(sheet.nrows):
        cells = []
        reds = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            types.add(cell.ctype)
            cells.append(cell.value)
            font = book.font_list[book.xf_list[cell.xf_index].font_index]
            reds.append(font.colour_index == RED)
        rows.append(cells)
        red.append(all(reds) if reds else False)
    hidden = [c for c, info in sorted(sheet.colinfo_map.items()) if info.hidden]
    widths = [sheet.colinfo_map[c].width if c in sheet.colinfo_map else None for c in range(sheet.ncols)]
    return {
        "sheets": book.sheet_names(),
        "selected": bool(sheet.sheet_selected),
        "grid": bool(sheet.show_grid_lines),
        "rows": rows,
        "red": red,
        "hidden": hidden,
        "widths": widths,
        "allText": types <= {xlrd.XL_CELL_TEXT},
        "alignments": sorted({book.xf_list[sheet.cell(r, c).xf_index].alignment.hor_align
                              for r in range(sheet.nrows) for c in range(sheet.ncols)}),
    }


def read_xlsx(path):
    xlrd = xlrd_module()
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    rows = [[sheet.cell(r, c).value for c in range(sheet.ncols)] for r in range(sheet.nrows)]
    with zipfile.ZipFile(path) as z:
        sheet_xml = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
        styles = z.read("xl/styles.xml").decode("utf-8")
    hidden = []
    for m in re.finditer(r"<col ([^>]*)/>", sheet_xml):
        attrs = dict(re.findall(r'(\w+)="([^"]*)"', m.group(1)))
        if attrs.get("hidden") == "1":
            hidden += list(range(int(attrs["min"]) - 1, int(attrs["max"])))
    fonts = re.search(r"<fonts[^>]*>(.*?)</fonts>", styles, re.S).group(1)
    font_red = ["FFFF0000" in f for f in re.findall(r"<font>(.*?)</font>", fonts, re.S)]
    xfs = re.search(r"<cellXfs[^>]*>(.*?)</cellXfs>", styles, re.S).group(1)
    xf_font = [int(x) for x in re.findall(r'<xf [^>]*fontId="(\d+)"', xfs)]
    red_rows = {}
    for m in re.finditer(r'<c r="[A-Z]+(\d+)"([^>]*)>', sheet_xml):
        row = int(m.group(1)) - 1
        s = re.search(r's="(\d+)"', m.group(2))
        is_red = bool(s) and font_red[xf_font[int(s.group(1))]]
        red_rows[row] = red_rows.get(row, True) and is_red
    red = [red_rows.get(r, False) for r in range(sheet.nrows)]
    return {"sheets": book.sheet_names(), "rows": rows, "red": red, "hidden": hidden,
            "selected": 'tabSelected="1"' in sheet_xml}


def soffice():
    exe = shutil.which("soffice") or shutil.which("libreoffice")
    if not exe:
        fail("LibreOffice is not installed (Debian: libreoffice-calc-nogui, libreoffice-writer-nogui)")
    return exe


def convert(paths, target, outdir):
    profile = tempfile.mkdtemp(prefix="drevan-lo-profile-")
    try:
        cmd = [soffice(), "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
               "--convert-to", target, "--outdir", outdir] + paths
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        if done.returncode != 0:
            fail("LibreOffice failed: " + done.stderr.decode(errors="replace"))
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def read_calc(paths):
    out = tempfile.mkdtemp(prefix="drevan-lo-csv-")
    try:
        # Comma, double quote, UTF-8 (76), from the first line: accented letters survive.
        convert(paths, "csv:Text - txt - csv (StarCalc):44,34,76,1", out)
        result = {}
        for p in paths:
            name = os.path.splitext(os.path.basename(p))[0] + ".csv"
            target = os.path.join(out, name)
            if not os.path.exists(target):
                fail("LibreOffice wrote no CSV for " + p)
            with open(target, encoding="utf-8", newline="") as f:
                result[p] = [row for row in csv.reader(f)]
        return result
    finally:
        shutil.rmtree(out, ignore_errors=True)


class TableParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.aligns, self.tables = [], [], 0
        self.cell = None
        self.cell_align = None
        self.after_table_text = ""
        self.depth = 0
        self.in_body = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "body":
            self.in_body = True
        if tag == "table":
            self.tables += 1
            self.depth += 1
        elif tag == "tr":
            self.rows.append([])
            self.aligns.append([])
        elif tag in ("td", "th"):
            self.cell = ""
            self.cell_align = "left"
        elif tag == "p" and self.cell is not None:
            align = a.get("align") or ""
            style = a.get("style") or ""
            m = re.search(r"text-align:\s*(\w+)", style)
            if m:
                align = m.group(1)
            if align:
                self.cell_align = {"justify": "left", "start": "left", "end": "right"}.get(align, align)
        elif tag == "br" and self.cell is not None:
            self.cell += "\n"

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.aligns[-1].append(self.cell_align)
            self.cell = None
        elif tag == "table":
            self.depth -= 1

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        elif self.in_body and self.tables and self.depth == 0:
            self.after_table_text += data.strip()


def read_writer(paths):
    out = tempfile.mkdtemp(prefix="drevan-lo-html-")
    try:
        convert(paths, "html:HTML (StarWriter)", out)
        result = {}
        for p in paths:
            target = os.path.join(out, os.path.splitext(os.path.basename(p))[0] + ".html")
            if not os.path.exists(target):
                fail("LibreOffice wrote no HTML for " + p)
            parser = TableParser()
            with open(target, encoding="utf-8", errors="strict") as f:
                parser.feed(f.read())
            # White space in HTML text is one blank, wherever the converter broke its lines.
            rows = [[re.sub(r"\s+", " ", c).strip() for c in r] for r in parser.rows]
            result[p] = {"tables": parser.tables, "rows": rows,
                         "aligns": parser.aligns, "afterTable": parser.after_table_text}
        return result
    finally:
        shutil.rmtree(out, ignore_errors=True)


def main():
    if len(sys.argv) < 3:
        fail(__doc__)
    kind, paths = sys.argv[1], sys.argv[2:]
    if kind == "xls":
        data = read_xls(paths[0])
    elif kind == "xlsx":
        data = read_xlsx(paths[0])
    elif kind == "calc":
        data = read_calc(paths)
    elif kind == "writer":
        data = read_writer(paths)
    else:
        fail("unknown kind " + kind)
    sys.stdout.write(json.dumps(data, ensure_ascii=True))


if __name__ == "__main__":
    main()

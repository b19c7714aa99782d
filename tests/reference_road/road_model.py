#!/usr/bin/env python3
"""An independent model of the off-line call-list road, written from the documented
rules alone: local search of the recorder folders, the datfiles reply, the reply
processor, the list build, the rights of the access mask, the filters and the date
sort. It takes the options of `drevan-cli calls` and prints what that command should
print: the header and the listed rows on stdout, the counters on stderr.

Python 3 standard library only, so that it shares no code with the client.
"""
import codecs
import datetime
import os
import sys

HEADER = ["Dátum", "Idő", "Telefonszám", "Név", "Cím", "Kezelö", "Irány", "Port", "Fájlnév"]
INCOMING = "Bejövö"
OUTGOING = "Kimenö"
NO_RECORDING_MARK = "nincs felvétel"
LISTED = "Listázott rekordok: %d"
DELETED = "Törölt felvételek: %d"
MALFORMED = "%d hibás rekord nem olvasható teljesen; ami olvasható belőlük, listázva."

CALL_LIST_BIT = 1 << 12
ALL_LINE_BITS = 0xFF


class Usage(Exception):
    pass


# ---------------------------------------------------------------- small readers

def fold(text):
    """Letter case ignored (the names here are Hungarian, without special casings)."""
    return text.lower()


BLANKS = " \t"

# Behaviours of the command that differ from the documented rules, switched on only by
# the comparison to recognise known differences (see KNOWN in compare.py).
SWITCHES = set()


def read_int(text):
    """A decimal integer with an optional sign and surrounding blanks, else None."""
    t = text.strip(BLANKS)
    digits = t[1:] if t[:1] in ("+", "-") else t
    if not digits or not all("0" <= c <= "9" for c in digits):
        return None
    return int(t)


def decimal_parts(text, sep, count):
    """count decimal numbers separated by sep, blanks around each; None if not so."""
    parts = text.split(sep)
    if len(parts) != count:
        return None
    nums = []
    for p in parts:
        p = p.strip(BLANKS)
        if not p or not all("0" <= c <= "9" for c in p):
            return None
        nums.append(int(p))
    return nums


def read_date(text):
    """Year, month, day as three decimal integers separated by '.', blanks around them and
    one final '.' ignored; a date that does not exist is unreadable (None)."""
    t = text.strip(BLANKS)
    if t.endswith("."):
        t = t[:-1]
    nums = decimal_parts(t, ".", 3)
    if nums is None:
        return None
    try:
        return datetime.date(nums[0], nums[1], nums[2])
    except ValueError:
        return None


def read_time(text):
    """h:mm or h:mm:ss, as seconds; None when it cannot be read."""
    nums = decimal_parts(text, ":", 2) or decimal_parts(text, ":", 3)
    if nums is None:
        return None
    if len(nums) == 2:
        nums.append(0)
    h, m, s = nums
    if h > 23 or m > 59 or s > 59:
        return None
    return h * 3600 + m * 60 + s


def format_date(d):
    return "%04d. %02d. %02d." % (d.year, d.month, d.day)


def split_record_line(line):
    """Split at commas; a quote (' or ") protects commas up to the same quote again and
    stays in the field; empty pieces are dropped; spaces are kept."""
    fields = []
    piece = []
    quote = None
    for c in line:
        if quote:
            piece.append(c)
            if c == quote:
                quote = None
        elif c in ("'", '"'):
            quote = c
            piece.append(c)
        elif c == ",":
            if piece:
                fields.append("".join(piece))
            piece = []
        else:
            piece.append(c)
    if piece:
        fields.append("".join(piece))
    return fields


def base_file_name(path):
    cut = max(path.rfind("\\"), path.rfind("/"), path.rfind(":"))
    name = path[cut + 1:]
    dot = name.rfind(".")
    return name[:dot] if dot >= 0 else name


# ---------------------------------------------------------------- file system

def native(windows_path):
    """The recorder's path form on this file system: '\\' to '/', each missing component
    found again without regard to letter case (an exact match wins)."""
    p = windows_path.replace("\\", "/")
    absolute = p.startswith("/")
    parts = [c for c in p.split("/") if c]
    cur = "/" if absolute else "."
    for comp in parts:
        nxt = os.path.join(cur, comp)
        if not os.path.lexists(nxt):
            try:
                names = sorted(os.listdir(cur))
            except OSError:
                return None
            hits = [n for n in names if fold(n) == fold(comp)]
            if not hits:
                return None
            nxt = os.path.join(cur, hits[0])
        cur = nxt
    return cur


def file_name_text(raw):
    """A file name as text: UTF-8, or, when its bytes are not UTF-8 (names copied from
    the recorder's own machine), the 8-bit code page, as for record files."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp1250", "ansi-undefined")


def list_folder(windows_folder, suffix):
    """Files of one folder whose names end in suffix (letter case ignored), no sub-folders,
    in name order without regard to case, as (file path, name). A missing folder gives
    nothing."""
    folder = native(windows_folder)
    if folder is None or not os.path.isdir(folder):
        return []
    try:
        raw_names = os.listdir(os.fsencode(folder))
    except OSError:
        return []
    found = []
    for raw in raw_names:
        name = file_name_text(raw)
        path = os.path.join(os.fsencode(folder), raw)
        if fold(name).endswith(suffix) and os.path.isfile(path):
            found.append((path, name))
    found.sort(key=lambda f: (fold(f[1]), f[1]))
    return found


def _ansi_undefined(err):
    # The five bytes that windows-1250 leaves undefined come through as the control
    # characters of the same value, as the platform's own converter gives them.
    bad = err.object[err.start:err.end]
    return "".join(chr(b) for b in bad), err.end


codecs.register_error("ansi-undefined", _ansi_undefined)


def decode_text(data):
    if data.startswith(b"\xef\xbb\xbf"):
        return data[3:].decode("utf-8", "replace")
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le", "replace")
    if data.startswith(b"\xfe\xff"):
        return data[2:].decode("utf-16-be", "replace")
    return data.decode("cp1250", "ansi-undefined")


def text_lines(text):
    """Lines end at CR LF, LF or a lone CR, as the recorder's own platform reads them."""
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


# ---------------------------------------------------------------- phone book

ADDED_ROW = "added"  # a hit in a row added at the top: number only


class Book:
    """The phone-book grid as its file holds it: row 0 the header, column 0 the fixed one."""

    def __init__(self, cells):
        self.cells = cells
        self.added = set()
        self.index = None

    @staticmethod
    def load(path):
        """Reads the grid records of the platform's component stream. A missing file or a
        damaged record ends the load; the grid keeps what it had reached."""
        cells = [[""] * 4]
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            return Book(cells)
        pos = 0

        def take(n):
            nonlocal pos
            if pos + n > len(data):
                raise ValueError("short")
            chunk = data[pos:pos + n]
            pos += n
            return chunk

        def short_text():
            return take(take(1)[0]).decode("latin-1")

        def value():
            kind = take(1)[0]
            if kind == 2:
                return int.from_bytes(take(1), "little", signed=True)
            if kind == 3:
                return int.from_bytes(take(2), "little", signed=True)
            if kind == 4:
                return int.from_bytes(take(4), "little", signed=True)
            if kind == 6:
                return take(take(1)[0]).decode("cp1250", "replace")
            if kind == 12:
                return take(int.from_bytes(take(4), "little")).decode("cp1250", "replace")
            if kind == 20:
                return take(int.from_bytes(take(4), "little")).decode("utf-8", "replace")
            if kind == 18:
                return take(2 * int.from_bytes(take(4), "little")).decode("utf-16-le", "replace")
            if kind in (8, 9):
                return kind == 9
            raise ValueError("type %d" % kind)

        try:
            while len(data) - pos >= 2:
                if take(4) != b"TPF0":
                    raise ValueError("signature")
                cls = short_text()
                take(1)
                props = {}
                while True:
                    name = short_text()
                    if not name:
                        break
                    props[name] = value()
                take(1)
                if cls == "TGridPropIO" and props.get("FullGrid"):
                    rows = props["RowCount"]
                    cols = max(4, props["ColCount"])
                    cells = [[""] * cols for _ in range(rows)]
                elif cls == "TGridCellIO":
                    c, r = props["Col"], props["Row"]
                    if 0 <= r < len(cells) and 0 <= c < len(cells[r]):
                        cells[r][c] = props.get("Cell", "")
        except (ValueError, KeyError):
            pass
        return Book(cells)

    def cell(self, col, row):
        line = self.cells[row]
        return line[col] if col < len(line) else ""

    def find(self, text):
        """Column by column from column 1, top to bottom from row 1, whole cell, case
        ignored; an empty text matches nothing."""
        if text == "":
            return None
        key = fold(text)
        if key in self.added:
            return ADDED_ROW
        if self.index is None:
            self.index = {}
            for c in range(1, len(self.cells[0]) if self.cells else 0):
                for r in range(1, len(self.cells)):
                    self.index.setdefault(fold(self.cell(c, r)), (c, r))
            self.index.pop("", None)
        return self.index.get(key)

    def insert_number(self, number):
        # Rows added at the top only ever answer the number they hold, with an empty
        # name and address; they are kept apart so that the index of the loaded rows stays.
        self.added.add(fold(number))


def name_and_address(book, number):
    """Név and Cím of a listed number; a number the book lacks is added at its top."""
    if book is None or number == "" or number == "Ismeretlen":
        return "", ""
    hit = book.find(number)
    if hit is None:
        book.insert_number(number)
        return "", ""
    if hit is ADDED_ROW:
        return "", ""
    c, r = hit
    return book.cell(c + 1, r), book.cell(c + 2, r)


# ---------------------------------------------------------------- the road

def local_search(master, slave):
    """The datfiles reply, or None when no record file exists."""
    same = slave == master
    data_folders = []
    for unit in (master,) + (() if same else (slave,)):
        if unit:
            data_folders += [unit + "\\Outcall\\", unit + "\\Incall\\"]
    record_files = []
    for folder in data_folders:
        record_files += list_folder(folder, ".dat")
    if not record_files:
        return None
    voice_folders = [master + "\\Voicelogs\\"] if master else []
    if slave and not same:
        voice_folders.append(slave + "\\Voicelogs\\")
    audio = []
    for folder in voice_folders:
        audio += [folder + name for _, name in list_folder(folder, ".wav")]
    data = []
    for full, _ in record_files:
        with open(full, "rb") as f:
            raw = f.read()
        day = format_date(datetime.date.fromtimestamp(os.stat(full).st_mtime))
        for line in text_lines(decode_text(raw)):
            if line == "":
                continue
            data.append(line + "," + day)
    return ["datfiles", str(len(data))] + data + ["wavs", str(len(audio))] + audio


def process_reply(reply):
    """The datfiles section and its wavs block: start lines, end lines, recordings."""
    keywords = [i for i, l in enumerate(reply) if len(l) == 8 and fold(l) == "datfiles"]
    starts, ends, audio = [], [], []
    if not keywords:
        return None
    k = keywords[0]
    n = read_int(reply[k + 1])
    block = reply[k + 2:k + 2 + n]
    for i in range(0, n, 2):
        starts.append(block[i])
        # An odd count leaves the last call without its end line; the line after the
        # block is not a record.
        ends.append(block[i + 1] if i + 1 < n else "")
    w = next((i for i, l in enumerate(reply) if len(l) == 4 and fold(l) == "wavs"), None)
    if w is not None:
        m = read_int(reply[w + 1])
        audio = reply[w + 2:w + 2 + m]
    return starts, ends, audio


class Row:
    def __init__(self):
        self.cells = [""] * 9
        self.no_recording = False
        self.malformed = False
        self.line = None


def build(starts, ends, audio):
    names = {}
    for i, path in enumerate(audio):
        names.setdefault(fold(base_file_name(path)), i)
    rows = []
    for start, end in zip(starts, ends):
        row = Row()
        s = split_record_line(start)
        e = split_record_line(end)
        row.malformed = len(s) < 7 or len(e) < 5
        if s:
            row.cells[2] = s[4][3:] if len(s) > 4 else ""
            row.cells[1] = s[3] if len(s) > 3 else ""
            row.cells[0] = s[6] if len(s) > 6 else ""
        if e:
            caller = read_int(e[1]) if len(e) > 1 else None
            called = e[2] if len(e) > 2 else ""
            if caller is None:
                # No direction can be told; the two sides are shown as they stand.
                row.malformed = True
                row.cells[7], row.cells[5] = (e[1] if len(e) > 1 else ""), called
            elif caller > 9:
                row.cells[6], row.cells[7], row.cells[5] = OUTGOING, called, e[1]
            else:
                row.cells[6], row.cells[7], row.cells[5] = INCOMING, e[1], called
        index = names.get(fold(e[4])) if len(e) > 4 else None
        if index is None:
            row.no_recording = True
        else:
            row.cells[8] = audio[index]
        row.line = read_int(row.cells[7])
        rows.append(row)
    return rows


def permitted(row, access):
    line = row.line
    if line is None or not 1 <= line <= 8:
        return access & ALL_LINE_BITS == ALL_LINE_BITS
    return bool(access & (1 << (line - 1)))


def passes(row, opts, today):
    if opts["direction"] and row.cells[6].strip(" ") != opts["direction"]:
        return False
    if opts["line"] and row.cells[7].strip(" ") != str(opts["line"]):
        return False
    if opts["operator"] and row.cells[5].strip(" ") != str(opts["operator"] + 10):
        return False
    days = opts["days"]
    if days or opts["range"]:
        d = read_date(row.cells[0])
        if d is None:
            return False
        one = datetime.timedelta(days=1)
        if days == "today" and d != today:
            return False
        if days == "yesterday" and d != today - one:
            return False
        if days == "week" and not (today - 8 * one <= d < today + one):
            return False
        if days == "30days" and not (today - 31 * one <= d < today + one):
            return False
        if opts["range"]:
            lo, hi = opts["range"]
            if not (lo - one < d < hi + one):
                return False
    return True


def sort_key(row):
    d = read_date(row.cells[0])
    t = read_time(row.cells[1])
    return (d is not None, d or datetime.date.min, t is not None, t or 0)


_cache = {}


def cached(key, make):
    # The comparison runs many option sets over the same unchanged folders and book:
    # search, build and load them once per folder.
    if key not in _cache:
        if len(_cache) > 8:
            _cache.clear()
        _cache[key] = make()
    return _cache[key]


def compute(opts, switches=()):
    """(exit code, stdout text, stderr lines) of the command for these options."""
    SWITCHES.clear()
    SWITCHES.update(switches)
    folders = (opts["master"], opts["slave"])
    reply = cached(("search", folders, tuple(sorted(SWITCHES))), lambda: local_search(*folders))
    if reply is None:
        return 1, "", ["drevan-cli calls: no record file"]
    out = ["\t".join(HEADER)]
    listed = deleted = malformed = 0
    handed = cached(("reply", folders, tuple(sorted(SWITCHES))), lambda: process_reply(reply))
    if opts["access"] & CALL_LIST_BIT and handed and handed[0]:
        built = cached(("build", folders, tuple(sorted(SWITCHES))), lambda: build(*handed))
        rows = [r for r in built if permitted(r, opts["access"])]
        book = None
        if opts["book"]:
            book = Book(cached(("book", opts["book"]), lambda: Book.load(opts["book"]).cells))
        for r in rows:
            r.cells[3], r.cells[4] = name_and_address(book, r.cells[2])
        deleted = sum(1 for r in rows if r.no_recording)
        malformed = sum(1 for r in rows if r.malformed)
        shown = sorted((r for r in rows if passes(r, opts, opts["today"])), key=sort_key, reverse=True)
        listed = len(shown)
        for r in shown:
            cells = [c.replace("\t", " ").replace("\n", " ").replace("\r", " ") for c in r.cells]
            if r.no_recording:
                cells.append(NO_RECORDING_MARK)
            out.append("\t".join(cells))
    err = [LISTED % listed, DELETED % deleted]
    if malformed:
        err.append(MALFORMED % malformed)
    return 0, "\n".join(out) + "\n", err


def iso(text):
    try:
        return datetime.date.fromisoformat(text)
    except ValueError:
        raise Usage("bad date: " + text)


def parse(args):
    opts = {"master": "", "slave": "", "book": "", "access": 0xFFFFFFFF, "days": "", "direction": "",
            "line": 0, "operator": 0, "range": None, "today": datetime.date.today()}
    days = {"all": "", "today": "today", "yesterday": "yesterday", "week": "week", "30days": "30days"}
    direction = {"all": "", "in": INCOMING, "out": OUTGOING}
    i = 0
    while i < len(args):
        a = args[i]
        if a == "--range":
            if i + 2 >= len(args):
                raise Usage("--range needs FROM and TO")
            opts["range"] = (iso(args[i + 1]), iso(args[i + 2]))
            i += 3
            continue
        if i + 1 >= len(args):
            raise Usage(a + " needs a value")
        v = args[i + 1]
        i += 2
        if a in ("--master", "--slave"):
            opts[a[2:]] = v
        elif a == "--book":
            opts["book"] = v
        elif a == "--access":
            opts["access"] = int(v, 0)
        elif a == "--days":
            opts["days"] = days[v]
        elif a == "--direction":
            opts["direction"] = direction[v]
        elif a in ("--line", "--operator"):
            opts[a[2:]] = int(v)
        elif a == "--today":
            opts["today"] = iso(v)
        else:
            raise Usage("unknown option: " + a)
    return opts


def main():
    sys.stdout.reconfigure(encoding="utf-8", newline="\n")
    sys.stderr.reconfigure(encoding="utf-8", newline="\n")
    try:
        opts = parse(sys.argv[1:])
    except (Usage, KeyError, ValueError) as e:
        print("road_model: %s" % e, file=sys.stderr)
        return 2
    rc, out, err = compute(opts)
    sys.stdout.write(out)
    sys.stderr.write("".join(line + "\n" for line in err))
    return rc


if __name__ == "__main__":
    sys.exit(main())

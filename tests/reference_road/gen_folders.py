#!/usr/bin/env python3
"""Seeded generator of recorder folders as a recorder (and a careless copy of one)
leaves them: master and slave data folders with Incall/Outcall record files and
Voicelogs recordings, in the awkward shapes the off-line road has to survive.

    gen_folders.py SEED OUTDIR [SCALE]   writes the folders, prints the case as JSON;
                                         SCALE multiplies the calls per record file

The same seed always gives the same folders, names, contents and last-write times
(the times are local, so run it under the same TZ as the programs that read them).
"""
import datetime
import json
import os
import random
import sys
import time

ACCENTS = "áéíóöőúüűÁÉÍÓÖŐÚÜŰ"
NAMES = ["Kovács", "Szabó", "Tóth", "Nagy", "Őri", "Ügyfél", "Újpest", "Árpád", "Éva", "Hívás"]


def swap_case(rnd, text):
    out = "".join(c.swapcase() if rnd.random() < 0.5 else c for c in text)
    return out if out != text else text.swapcase()


class Case:
    def __init__(self, seed, root, scale=1):
        self.rnd = random.Random(seed)
        self.seed = seed
        self.root = root
        rnd = self.rnd
        self.today = datetime.date(2023, 1, 1) + datetime.timedelta(days=rnd.randrange(900))
        self.used_recordings = set()
        self.recording_plan = []  # (unit, name) of the .wav files to write
        self.ansi_names = set()  # file names written in the 8-bit code page, not UTF-8
        self.seq = 0
        self.only_empty_files = rnd.random() < 0.03
        self.numbers = []
        # Some cases are big: many calls and recordings, and long names that share their
        # first bytes and differ only later (or only in letter case later).
        self.bulk = rnd.random() < 0.15 or scale > 1
        self.scale = scale

    # ------------------------------------------------------------ names

    def folder_name(self, canonical):
        r = self.rnd.random()
        if r < 0.6:
            return canonical
        if r < 0.75:
            return canonical.upper()
        if r < 0.9:
            return canonical.lower()
        return swap_case(self.rnd, canonical)

    def unique_name(self, taken, stem_choices, ext):
        rnd = self.rnd
        while True:
            stem = rnd.choice(stem_choices)
            r = rnd.random()
            if r < 0.2:
                e = ext.upper()
            elif r < 0.3:
                e = ext[:2] + ext[2:].upper()
            else:
                e = ext
            name = stem + e
            if name.lower() not in taken:
                taken.add(name.lower())
                return name

    def dat_stems(self):
        d = self.today
        stems = ["%02d%02d" % (d.month, d.day - 1 if d.day > 1 else 28), "%02d%02d" % (d.month, d.day)]
        if self.bulk:
            stems += ["hivasok-osszesito-%s%d" % (self.rnd.choice(["a", "B", "Á", "é", "É", ""]), self.rnd.randrange(30))
                      for _ in range(8)]
            stems += ["Hivasok-Osszesito-%s" % self.rnd.choice(["a", "b", "á", "ő", "Ű"]) for _ in range(4)]
        stems += ["rec%d" % self.rnd.randrange(100), "REC%d" % self.rnd.randrange(100), "Hívások",
                  "hívások2", "Ünnep", "ünnep-x", "a", "A0", "z 1", "call.log", "Ádám", "adam", "Öreg",
                  "Ább", "ába", "öa", "Öb", "Űr", "ür"]
        return stems

    def recording_name(self):
        rnd = self.rnd
        while True:
            r = rnd.random()
            if self.bulk and r < 0.5:
                name = rnd.choice(["felvetel-archivum-2024-", "Felvétel-archívum-2024-", "FELVETEL-ARCHIVUM-2024-",
                                   "hívás_", "x" * 17]) + rnd.choice(["", "Á", "á", "B", "b"]) + "%d" % rnd.randrange(10**4)
                if name.lower() not in self.used_recordings:
                    self.used_recordings.add(name.lower())
                    return name
                continue
            if r < 0.55:
                name = "%s%06d" % (rnd.choice(["", "C", "c", "Rec"]), rnd.randrange(1000000))
            elif r < 0.7:
                name = "%s%d" % (rnd.choice(NAMES), rnd.randrange(100))
            elif r < 0.8:
                name = "%d.%d" % (rnd.randrange(100), rnd.randrange(100))  # a dot inside the name
            elif r < 0.9:
                name = "hívás %d" % rnd.randrange(1000)
            else:
                name = "%s-%d" % (rnd.choice(ACCENTS), rnd.randrange(10))
            if name.lower() not in self.used_recordings:
                self.used_recordings.add(name.lower())
                return name

    # ------------------------------------------------------------ record lines

    def time_text(self):
        rnd = self.rnd
        h, m, s = rnd.randrange(24), rnd.randrange(60), rnd.randrange(60)
        r = rnd.random()
        if r < 0.75:
            return "%02d:%02d:%02d" % (h, m, s)
        if r < 0.82:
            return "%d:%02d" % (h, m)
        if r < 0.88:
            return " %02d:%02d:%02d " % (h, m, s)
        if r < 0.92:
            return "%02d:%02d:%02d" % (rnd.choice([0, 23]), rnd.choice([0, 59]), rnd.choice([0, 59]))
        if r < 0.96:
            return rnd.choice(["xx:yy", "25:00:00", "12", "12:60", "\t07:30", "7 :30", "1 0:00"])
        return "%02d:%02d:%02d" % (12, 0, 0)

    def number_text(self):
        text = self.number_text_()
        self.numbers.append(text[3:])
        return text

    def number_text_(self):
        rnd = self.rnd
        prefix = rnd.choice(["T: ", "K: ", "Tel", "   ", "Hí:"])
        r = rnd.random()
        if r < 0.55:
            return prefix + "06%d" % rnd.randrange(10**6, 10**7)
        if r < 0.63:
            return prefix + "Ismeretlen"
        if r < 0.65:
            return prefix + rnd.choice(["ISMERETLEN", "ismeretlen", "Ismeretlen "])  # looked up
        if r < 0.7:
            return prefix + rnd.choice(NAMES + ["Telefonszám", "NÉV"])
        if r < 0.75:
            return prefix + "\t06 1"
        if r < 0.8:
            return rnd.choice(["12", "X", "ab"])  # shorter than the prefix
        if r < 0.9:
            q = rnd.choice(['"', "'"])
            return q + prefix + "06,%d" % rnd.randrange(1000) + q  # a quoted comma
        return prefix + "061" + rnd.choice(["111", "222", "333"])  # repeated numbers

    def own_date(self):
        rnd = self.rnd
        d = self.today - datetime.timedelta(days=rnd.choice([0, 1, 2, 9, 31, 32, 365]))
        return rnd.choice([
            "%04d. %02d. %02d." % (d.year, d.month, d.day),
            "%d.%d.%d" % (d.year, d.month, d.day),
            " %04d .%02d. %02d " % (d.year, d.month, d.day),
            "%04d. 02. 30." % d.year,
            "nincs dátum",
            "%04d. %02d. %02d.." % (d.year, d.month, d.day),
            "\t%04d.%02d.%02d .\t" % (d.year, d.month, d.day),  # tabs are blanks too
            "%d %d. %02d. %02d." % (d.year // 100, d.year % 100, d.month, d.day),  # a blank inside a number
            "+%04d.%02d.%02d" % (d.year, d.month, d.day),
        ])

    def start_line(self):
        rnd = self.rnd
        self.seq += 1
        fields = [str(self.seq), str(rnd.randrange(3)), str(rnd.randrange(5)), self.time_text(),
                  self.number_text(), str(rnd.randrange(9))]
        r = rnd.random()
        if r < 0.1:
            fields.append(self.own_date())
        elif r < 0.14:
            del fields[rnd.randrange(1, 6):]  # too few fields
        elif r < 0.18:
            fields[rnd.randrange(0, 6)] = ""  # an empty field shifts the later ones
        elif r < 0.21:
            fields.insert(0, "")  # a leading comma, dropped
        elif r < 0.23:
            fields[4] = '"' + fields[4].replace('"', "")  # an unclosed quote eats the rest
        elif r < 0.25:
            fields[1] = "O'Neil"  # a quote inside a piece
            fields[2] = "x'y"
        return ",".join(fields)

    def end_line(self, recording):
        rnd = self.rnd
        line = str(rnd.randrange(1, 9))
        op = str(rnd.randrange(11, 15))
        r = rnd.random()
        if r < 0.06:
            line = rnd.choice(["0", "9", " 3", "03", "+2", "13", "-1", "\t4", "5\t", "\v3",
                              "0000000000000000003", "99999999999"])
        elif r < 0.1:
            op = rnd.choice(["10", "15", " 12", "+11", "012", "\t13", "00000000000000000012"])
        if rnd.random() < 0.45:
            caller, called = op, line  # outgoing: the extension calls
        else:
            caller, called = line, op
        fields = [str(self.seq), caller, called, str(rnd.randrange(5)), recording]
        r = rnd.random()
        if r < 0.04:
            fields[1] = rnd.choice(["x", "1.5", "1e1", "0x10", "Vonal"])  # no integer
        elif r < 0.07:
            del fields[4]  # the date takes the recording's place
        elif r < 0.1:
            del fields[rnd.randrange(2, 5):]  # too few fields
        elif r < 0.13:
            fields[rnd.randrange(1, 4)] = ""  # shifts the later fields
        elif r < 0.15:
            fields[4] = '"' + recording + ',x"'
        elif r < 0.16:
            fields[4] = " " + recording  # blanks are part of the name
        elif r < 0.17:
            # A folder or an extension in the record is part of the name it gives.
            fields[4] = rnd.choice(["Voicelogs\\" + recording, recording + ".wav", "C:" + recording])
        return ",".join(fields)

    # ------------------------------------------------------------ recordings

    def plan_recording(self, units):
        """A recording name for an end line, and where (and whether) its file lies."""
        rnd = self.rnd
        name = self.recording_name()
        r = rnd.random()
        unit = units[0] if rnd.random() < 0.75 or len(units) == 1 else units[1]
        if r < 0.55:
            self.recording_plan.append((unit, name + ".wav"))
        elif r < 0.65:
            self.recording_plan.append((unit, name + ".WAV"))
        elif r < 0.75:
            self.recording_plan.append((unit, swap_case(rnd, name) + rnd.choice([".wav", ".Wav"])))
        elif r < 0.8:
            for u in units:  # the same recording under both units: the first found wins
                self.recording_plan.append((u, name + ".wav"))
        elif r < 0.82:
            self.recording_plan.append((unit, "x:" + name + ".wav"))  # the name is after the colon
        elif r < 0.822:
            # Two files whose names without folder and extension are the same: the first
            # in name order is the recording.
            self.recording_plan.append((unit, name + ".wav"))
            self.recording_plan.append((unit, rnd.choice(["0:", "zz:"]) + name + ".wav"))
        elif r < 0.825 and name.encode("utf-8") != name.encode("cp1250", "replace"):
            # Copied from the recorder's machine with its names in the 8-bit code page.
            self.recording_plan.append((unit, name + ".wav"))
            self.ansi_names.add(name + ".wav")
        elif r < 0.83:
            name = "." + name
            self.recording_plan.append((unit, name + ".wav"))
        # else: no recording at all
        return name

    # ------------------------------------------------------------ writing

    def file_time(self):
        rnd = self.rnd
        offset = rnd.choice([0, 0, 0, 1, 1, 2, 7, 8, 9, 30, 31, 32, -1, 400])
        d = self.today - datetime.timedelta(days=offset)
        r = rnd.random()
        if r < 0.15:
            t = datetime.time(0, 0, rnd.randrange(1, 59))
        elif r < 0.3:
            t = datetime.time(23, 59, rnd.randrange(0, 59))
        else:
            t = datetime.time(rnd.randrange(24), rnd.randrange(60))
        return time.mktime(datetime.datetime.combine(d, t).timetuple())

    def encode(self, text):
        rnd = self.rnd
        r = rnd.random()
        if r < 0.12:
            return b"\xef\xbb\xbf" + text.encode("utf-8")
        if r < 0.2:
            return b"\xff\xfe" + text.encode("utf-16-le")
        if r < 0.23:
            return b"\xfe\xff" + text.encode("utf-16-be")
        if r < 0.27:
            raw = text.encode("utf-8")  # no mark: read in the 8-bit code page
            try:
                raw.decode("cp1250")
                return raw
            except UnicodeDecodeError:
                pass
        raw = text.encode("cp1250")
        if rnd.random() < 0.03:
            raw = raw.replace(b"06", b"0\x81\x986", 1)  # bytes the code page leaves undefined
        return raw

    def record_file(self, units):
        rnd = self.rnd
        if self.only_empty_files:
            return self.encode(rnd.choice(["", "\r\n", "\r\n\r\n", "\n"]))
        lines = []
        for _ in range(rnd.randrange(0, (120 if self.bulk else 6) * self.scale)):
            lines.append(self.start_line())
            lines.append(self.end_line(self.plan_recording(units)))
            if rnd.random() < 0.08:
                lines.append("")  # empty lines are skipped
        r = rnd.random()
        if r < 0.07:
            lines.insert(rnd.randrange(len(lines) + 1), self.start_line())  # an odd line count
        elif r < 0.09:
            lines.insert(rnd.randrange(len(lines) + 1), "  ")  # blanks are not an empty line
        if rnd.random() < 0.05:
            lines.insert(0, "")
        r = rnd.random()
        eol = "\r\n" if r < 0.75 else "\n" if r < 0.95 else "\r"
        text = eol.join(lines)
        if lines and rnd.random() < 0.8:
            text += eol
        return self.encode(text)

    def write(self, path, data, mtime=None):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        name = os.path.basename(path)
        if name in self.ansi_names:
            path = os.fsencode(os.path.dirname(path)) + b"/" + name.encode("cp1250")
        with open(path, "wb") as f:
            f.write(data)
        if mtime is not None:
            os.utime(path, (mtime, mtime))

    def unit(self, name, units, with_records=True):
        """One data folder: its Outcall and Incall record files and the noise beside them."""
        rnd = self.rnd
        base = os.path.join(self.root, name)
        os.makedirs(base, exist_ok=True)
        if not with_records:
            return base
        if rnd.random() < 0.1:
            # Record files and recordings outside their folders are not searched.
            self.write(os.path.join(base, "root.dat"), self.record_file(units), self.file_time())
            self.write(os.path.join(base, "Incall.dat"), self.record_file(units), self.file_time())
        for canonical in ("Outcall", "Incall"):
            if rnd.random() < 0.1:
                continue  # a folder that is missing
            folder = os.path.join(base, self.folder_name(canonical))
            os.makedirs(folder, exist_ok=True)
            if rnd.random() < 0.05 and os.path.basename(folder) == canonical:
                # The exact spelling wins over a folder that differs only in letter case.
                decoy = os.path.join(base, canonical.upper())
                self.write(os.path.join(decoy, "decoy.dat"), self.record_file(units), self.file_time())
            taken = set()
            for _ in range(rnd.randrange(0, 10 if self.bulk else 4)):
                fname = self.unique_name(taken, self.dat_stems(), ".dat")
                if rnd.random() < 0.05 and fname.encode("utf-8") != fname.encode("cp1250"):
                    self.ansi_names.add(fname)
                self.write(os.path.join(folder, fname), self.record_file(units), self.file_time())
            if rnd.random() < 0.3:
                # Not record files: other masks and a sub-folder that is not searched.
                self.write(os.path.join(folder, "readme.txt"), b"1,2,3\r\n")
                self.write(os.path.join(folder, "x.dat.bak"), b"1,2,3,4,5,6\r\n7,8,9,10,11\r\n")
                self.write(os.path.join(folder, "old", "old.dat"), self.record_file(units), self.file_time())
            if rnd.random() < 0.05:
                os.makedirs(os.path.join(folder, "arch.dat"), exist_ok=True)
            if rnd.random() < 0.05:
                # A link to a record file elsewhere is read; a link to nothing is no file.
                target = os.path.join(self.root, "elsewhere-%d.dat" % rnd.randrange(10**6))
                self.write(target, self.record_file(units), self.file_time())
                os.symlink(target, os.path.join(folder, "link.dat"))
                os.symlink(target + ".gone", os.path.join(folder, "dangling.dat"))
            if rnd.random() < 0.05:
                # A name that starts with a dot is an ordinary name to the recorder.
                self.write(os.path.join(folder, rnd.choice([".dat", ".rejtett.dat"])),
                           self.record_file(units), self.file_time())
        return base

    def voicelogs(self, unit_name, names):
        rnd = self.rnd
        folder = os.path.join(self.root, unit_name, self.folder_name("Voicelogs"))
        os.makedirs(folder, exist_ok=True)
        taken = set()
        for n in names:
            if n.lower() in taken:
                continue
            taken.add(n.lower())
            self.write(os.path.join(folder, n), b"")
        if rnd.random() < 0.1:
            self.write(os.path.join(folder, ".wav"), b"")
        if rnd.random() < 0.05:
            self.write(os.path.join(folder, "stray.dat"), self.record_file([unit_name]), self.file_time())
        if rnd.random() < 0.05:
            os.makedirs(os.path.join(folder, "dir.wav"), exist_ok=True)
        if rnd.random() < 0.3:
            self.write(os.path.join(folder, "notes.txt"), b"")
            self.write(os.path.join(folder, "%06d.wav.bak" % rnd.randrange(10**6)), b"")
            self.write(os.path.join(folder, "sub", "%06d.wav" % rnd.randrange(10**6)), b"")

    def phone_book(self):
        """A phone book that knows some of the numbers, some only in another letter case,
        some twice, and names that equal numbers."""
        rnd = self.rnd
        rows = []
        known = sorted(set(n for n in self.numbers if n))
        for n in known:
            r = rnd.random()
            if r < 0.4:
                continue
            number = n.swapcase() if r < 0.5 else n
            rows.append((number, rnd.choice(NAMES + [""]), rnd.choice(["Győr, Fő u. 1.", "", "Pécs", "x" * 300])))
            if rnd.random() < 0.1:
                rows.append((number, "Második " + rnd.choice(NAMES), "alsó sor"))
        for _ in range(rnd.randrange(4)):
            # A name cell that a number may hit: the address stands in for the name.
            rows.append(("", rnd.choice(NAMES).upper(), "cím " + str(rnd.randrange(9))))
        if rnd.random() < 0.2:
            rows.append(("Ismeretlen", "Nem ismert", ""))
        if rnd.random() < 0.2:
            rows.append(("", "", ""))
        if rnd.random() < 0.1:
            rows.append(("Telefonszám", "Fejléc?", ""))  # the header row is not searched
        if rnd.random() < 0.1:
            rows.append((rnd.choice(known or ["x"]), "Kovács\r\nÉva", "két\tsor"))
        rnd.shuffle(rows)
        wide = rnd.random() < 0.08
        grid = [["", "Telefonszám", "Név", "Cím"] + (["Megjegyzés"] if wide else [])]
        for number, name, address in rows:
            # The fixed first column holds nothing the look-up may find.
            first = rnd.choice(known) if known and rnd.random() < 0.1 else ""
            grid.append([first, number, name, address] + (["megj. " + name] if wide else []))
        utf16 = {(2, r) for r in range(1, len(grid)) if rnd.random() < 0.1}
        ansi = {(c, r) for r in range(1, len(grid)) for c in (2, 3)
                if rnd.random() < 0.05 and len(grid[r][c]) < 200 and (c, r) not in utf16}
        row_count = len(grid) - 1 if len(grid) > 2 and rnd.random() < 0.05 else None
        data = book_file(grid, row_count, utf16, ansi)
        if rnd.random() < 0.05:
            data = data[:rnd.randrange(len(data))]  # a damaged file keeps what was read
        path = os.path.join(self.root, rnd.choice(["Tbook.bin", "telefonkönyv.bin"]))
        self.write(path, data)
        return path

    def make(self):
        rnd = self.rnd
        r = rnd.random()
        slave_kind = ("separate" if r < 0.5 else "same" if r < 0.6 else "case" if r < 0.68
                      else "trailing" if r < 0.72 else "missing" if r < 0.8 else "omitted" if r < 0.9
                      else "empty")
        master_name = rnd.choice(["master", "Master", "rec master", "Felvétel"])
        units = [master_name] + (["slave"] if slave_kind == "separate" else [])
        self.unit(master_name, units, with_records=rnd.random() > 0.02)
        if slave_kind == "separate":
            self.unit("slave", units)
        per_unit = {u: [] for u in units}
        for u, n in self.recording_plan:
            per_unit[u].append(n)
        for u in units:
            if rnd.random() > 0.05:
                self.voicelogs(u, per_unit[u])
        master = os.path.join(self.root, master_name)
        if slave_kind == "separate" and rnd.random() < 0.08:
            master = ""  # no master folder: only the slave is searched
        elif rnd.random() < 0.06:
            master = os.path.join(self.root, swap_case(rnd, master_name))  # found again without case
        args = ["--master", master, "--today", self.today.isoformat()]
        r = rnd.random()
        if r < 0.7:
            args += ["--book", self.phone_book()]
        elif r < 0.73:
            args += ["--book", os.path.join(self.root, "nincs", "Tbook.bin")]  # no book: nothing found
        if slave_kind in ("separate", "missing"):
            args += ["--slave", os.path.join(self.root, "slave" if slave_kind == "separate" else "gone")]
        elif slave_kind == "same":
            args += ["--slave", master]
        elif slave_kind == "case":
            args += ["--slave", os.path.join(self.root, swap_case(rnd, master_name))]
        elif slave_kind == "trailing":
            args += ["--slave", master + "/"]  # the same folder, written differently
        elif slave_kind == "empty":
            args += ["--slave", ""]
        return {"seed": self.seed, "today": self.today.isoformat(), "slave": slave_kind, "args": args}


# ---------------------------------------------------------------- phone book file

def stream_int(v):
    if -128 <= v <= 127:
        return b"\x02" + v.to_bytes(1, "little", signed=True)
    if -32768 <= v <= 32767:
        return b"\x03" + v.to_bytes(2, "little", signed=True)
    return b"\x04" + v.to_bytes(4, "little", signed=True)


def stream_text(t, utf16=False):
    u8 = t.encode("utf-8")
    if utf16 or len(u8) >= 2 * len(t.encode("utf-16-le")) // 2:
        return b"\x12" + (len(t.encode("utf-16-le")) // 2).to_bytes(4, "little") + t.encode("utf-16-le")
    if any(b >= 0x80 for b in u8):
        return b"\x14" + len(u8).to_bytes(4, "little") + u8
    if len(u8) <= 255:
        return b"\x06" + bytes([len(u8)]) + u8
    return b"\x0c" + len(u8).to_bytes(4, "little") + u8


def stream_record(cls, props):
    out = b"TPF0" + bytes([len(cls)]) + cls.encode() + b"\x00"
    for name, val in props:
        out += bytes([len(name)]) + name.encode() + val
    return out + b"\x00\x00"


def book_file(grid, row_count=None, utf16_cells=(), ansi_cells=()):
    """A phone-book file: a grid record, then every cell row by row. The client writes
    4 columns and its own row count; other writers may differ."""
    cols = max(len(line) for line in grid)
    out = stream_record("TGridPropIO", [
        ("ColCount", stream_int(cols)), ("RowCount", stream_int(len(grid) if row_count is None else row_count)),
        ("ColWidths", stream_text(",".join(["30", "103", "161", "268", "50"][:cols]))),
        ("RowHeights", stream_text(",".join(["22"] * len(grid)))),
        ("FullGrid", b"\x09"), ("ID", b"\x04" + (123456).to_bytes(4, "little"))])
    for r, line in enumerate(grid):
        for c, text in enumerate(line):
            props = [("Col", stream_int(c)), ("Row", stream_int(r))]
            if text and (c, r) in ansi_cells:
                raw = text.encode("cp1250")  # an 8-bit text from an older writer
                props.append(("Cell", b"\x06" + bytes([len(raw)]) + raw))
            elif text:
                props.append(("Cell", stream_text(text, (c, r) in utf16_cells)))
            props.append(("HasProp", b"\x08"))
            out += stream_record("TGridCellIO", props)
    return out


def generate(seed, root, scale=1):
    return Case(seed, root, scale).make()


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    scale = int(sys.argv[3]) if len(sys.argv) == 4 else 1
    print(json.dumps(generate(int(sys.argv[1]), sys.argv[2], scale), ensure_ascii=False))

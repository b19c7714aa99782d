#!/usr/bin/env python3
"""Runs `drevan-cli calls` and the reference model on generated recorder folders, for
several seeds and option sets, and shows the first differences.

    compare.py CLI [--seeds A:B] [--keep DIR] [--strict] [--verbose] [--scale N]

Exit code 0 when every run agrees (or differs only in a way listed in KNOWN), 1 otherwise.
The folders are generated under TZ as it is set; the programs read the same clock.
"""
import argparse
import datetime
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gen_folders  # noqa: E402
import road_model  # noqa: E402

# Differences between the command and the model that are faults of the command, known
# and waiting for a fix. Each entry names a switch of the model that reproduces the
# command's present behaviour; a run that differs from the model but agrees with the
# model under these switches counts as known, not as a failure. Remove an entry once the
# command is fixed (the run then reports that the entry is no longer needed).
KNOWN = {
}


def option_sets(today):
    d = datetime.date.fromisoformat(today)
    day = lambda n: (d - datetime.timedelta(days=n)).isoformat()  # noqa: E731
    return [
        [],
        ["--days", "today"],
        ["--days", "yesterday"],
        ["--days", "week"],
        ["--days", "30days"],
        ["--direction", "in"],
        ["--direction", "out", "--line", "2"],
        ["--line", "3"],
        ["--line", "6"],
        ["--operator", "2"],
        ["--operator", "4", "--days", "week"],
        ["--range", day(9), day(1)],
        ["--range", day(0), day(0)],
        ["--range", day(1), day(9)],
        ["--access", "0x1006"],
        ["--access", "0x10F0", "--direction", "in"],
        ["--access", "0x10FF"],
        ["--access", "0xFF"],
        ["--access", "0x1000"],
    ]


def counters(err_text):
    keep = ("Listázott rekordok:", "Törölt felvételek:")
    malformed = road_model.MALFORMED.split("%d")[1]
    return [l for l in err_text.splitlines() if l.startswith(keep) or l.endswith(malformed)]


def start_cli(cli, args, env):
    return subprocess.Popen([cli, "calls"] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)


def cli_result(p):
    try:
        out, err = p.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        return "did not finish in 60 s", "", []
    return p.returncode, out.decode("utf-8", "replace"), counters(err.decode("utf-8", "replace"))


def run_model(args, switches=()):
    rc, out, err = road_model.compute(road_model.parse(args), switches)
    return rc, out, counters("\n".join(err))


def show(expected, actual):
    rc_e, out_e, err_e = expected
    rc_a, out_a, err_a = actual
    lines = []
    if rc_e != rc_a:
        lines.append("  exit code: model %s, command %s" % (rc_e, rc_a))
    diff = list(difflib.unified_diff(out_e.splitlines(), out_a.splitlines(), "model", "command", lineterm="", n=1))
    lines += ["  " + l for l in diff[:40]]
    if rc_e == 0 and rc_a == 0 and err_e != err_a:
        lines.append("  counters: model %s, command %s" % (err_e, err_a))
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--seeds", default="1:40")
    ap.add_argument("--keep", help="keep the generated folders under this folder")
    ap.add_argument("--strict", action="store_true", help="known differences fail too")
    ap.add_argument("--scale", type=int, default=1, help="more calls per record file (big runs)")
    ap.add_argument("--verbose", action="store_true")
    a = ap.parse_args()
    first, last = (int(x) for x in a.seeds.split(":"))
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")

    work = a.keep or tempfile.mkdtemp(prefix="road-")
    failures = 0
    known_hits = {k: 0 for k in KNOWN}
    runs = 0
    try:
        for seed in range(first, last + 1):
            root = os.path.join(work, "seed-%d" % seed)
            shutil.rmtree(root, ignore_errors=True)
            case = gen_folders.generate(seed, root, a.scale)
            for extra in option_sets(case["today"]):
                args = case["args"] + extra
                runs += 1
                cli = start_cli(a.cli, args, env)  # runs while the model works
                expected = run_model(args)
                actual = cli_result(cli)
                if expected == actual:
                    continue
                known = [k for k in KNOWN if run_model(args, (k,)) == actual]
                if not known and KNOWN:
                    known = list(KNOWN) if run_model(args, tuple(KNOWN)) == actual else []
                if known and not a.strict:
                    for k in known:
                        known_hits[k] += 1
                    if a.verbose:
                        print("known (%s): seed %d %s" % (", ".join(known), seed, " ".join(extra)))
                    continue
                failures += 1
                if failures <= 5:
                    print("DIFFERENCE seed %d (slave %s): drevan-cli calls %s"
                          % (seed, case["slave"], " ".join(args)))
                    print(show(expected, actual))
            if not a.keep:
                shutil.rmtree(root, ignore_errors=True)
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)
    for k, n in known_hits.items():
        print("known difference %-28s %4d runs  %s" % (k, n, KNOWN[k] if n else "(not seen: remove it?)"))
    print("%d runs, %d differences" % (runs, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

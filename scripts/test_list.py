#!/usr/bin/env python3
"""Compares the tests a build holds with the list in tests/test_list.txt: every CTest
test, and every test function of the QtTest programs. A test that disappears (a
deleted file, a dropped add_test, a removed or renamed function, a folder left out of
the configuration) fails the check, and so does a new one missing from the list, so
that each change of the list is a visible change of tests/test_list.txt.

Usage: test_list.py BUILD_DIR           check
       test_list.py BUILD_DIR --write   rewrite tests/test_list.txt from the build
"""
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIST = os.path.join(ROOT, "tests", "test_list.txt")


def ctest_tests(build):
    out = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out).get("tests", [])


def environment(test):
    env = dict(os.environ)
    for prop in test.get("properties", []):
        if prop.get("name") == "ENVIRONMENT":
            for item in prop.get("value", []):
                key, _, value = item.partition("=")
                env[key] = value
    return env


def functions(test, build):
    """The test functions of a QtTest program, or None for any other kind of test."""
    command = test.get("command") or []
    if not command or not os.path.realpath(command[0]).startswith(os.path.realpath(os.path.join(build, "tests")) + os.sep):
        return None
    env = environment(test)
    for key in ("HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"):
        if key in env:
            os.makedirs(env[key], exist_ok=True)
    run = subprocess.run([command[0], "-functions"], capture_output=True, text=True, env=env, timeout=120)
    if run.returncode != 0:
        sys.exit(f"test_list.py: {test['name']} -functions failed ({run.returncode}):\n{run.stderr}")
    names = [line.strip()[:-2] for line in run.stdout.splitlines() if line.strip().endswith("()")]
    if not names:
        sys.exit(f"test_list.py: {test['name']} lists no test functions")
    return names


def current(build):
    entries = []
    for test in ctest_tests(build):
        entries.append(test["name"])
        for name in functions(test, build) or []:
            entries.append(f"{test['name']}::{name}")
    return entries


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] != "--write"):
        sys.exit(__doc__)
    build = sys.argv[1]
    now = current(build)
    if not now:
        sys.exit(f"test_list.py: no tests in {build}")
    if len(sys.argv) == 3:
        with open(LIST, "w", encoding="utf-8") as f:
            f.write("".join(sorted(line + "\n" for line in now)))
        print(f"test_list.py: wrote {len(now)} entries to {LIST}")
        return
    with open(LIST, encoding="utf-8") as f:
        listed = {line.strip() for line in f if line.strip() and not line.startswith("#")}
    gone = sorted(listed - set(now))
    new = sorted(set(now) - listed)
    for name in gone:
        print(f"MISSING: {name} is in tests/test_list.txt but not in the build")
    for name in new:
        print(f"NEW: {name} is in the build but not in tests/test_list.txt")
    if gone or new:
        print("test_list.py: the tests differ from tests/test_list.txt; if the change is meant, "
              f"run scripts/test_list.py {build} --write and commit the list")
        sys.exit(1)
    print(f"test_list.py: all {len(now)} listed tests and test functions are in the build")


if __name__ == "__main__":
    main()

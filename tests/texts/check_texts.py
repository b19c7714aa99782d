#!/usr/bin/env python3
"""Checks that the program's visible texts appear in its sources exactly as listed in
visible_texts.txt, inside C++ string literals, and that none of them appears in the
"corrected" spelling the list forbids.

Usage: check_texts.py LIST SOURCE_DIR...
"""
import pathlib
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '\\': '\\', '"': '"', "'": "'"}


def unescape(text):
    return re.sub(r'\\(.)', lambda m: ESCAPES.get(m.group(1), m.group(0)), text)


def literals(folders):
    found = []
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob('*')):
            if path.suffix not in ('.cpp', '.h'):
                continue
            source = path.read_text(encoding='utf-8')
            # Comments may quote a text; only what the program holds counts.
            source = re.sub(r'//[^\n]*', '', source)
            source = re.sub(r'/\*.*?\*/', '', source, flags=re.S)
            # Adjacent literals are one text to the compiler.
            for run in re.finditer(r'(?:"(?:[^"\\\n]|\\.)*"\s*)+', source):
                found.append((path, ''.join(unescape(m.group(1)) for m in LITERAL.finditer(run.group(0)))))
    return found


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    texts = []
    for number, line in enumerate(pathlib.Path(sys.argv[1]).read_text(encoding='utf-8').splitlines(), 1):
        if not line.strip() or line.startswith('#'):
            continue
        text, _, wrong = line.partition('\t')
        # A line break inside a text is written as the source writes it: \r or \n.
        text, wrong = unescape(text), unescape(wrong)
        texts.append((number, text, wrong[1:] if wrong.startswith('!') else None))
    held = literals(sys.argv[2:])
    failures = 0
    for number, text, wrong in texts:
        ok = any(text in literal for _, literal in held)
        if not ok:
            print(f'missing (line {number}): "{text}"')
        for path, literal in held:
            if wrong and wrong in literal:
                print(f'"corrected" (line {number}): "{wrong}" in {path} instead of "{text}"')
                ok = False
        failures += not ok
    print(f'{len(texts) - failures} passed, {failures} failed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

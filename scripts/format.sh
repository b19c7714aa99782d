#!/usr/bin/env bash
# clang-format over every C++ file git knows (*.cpp, *.h), with the .clang-format at the
# root. Debian's clang-format, so that everyone formats the same way.
# Usage: format.sh           reformat the files in place
#        format.sh --check   change nothing; list what is not formatted and fail if anything is
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
case "$mode" in
  "" | --check) ;;
  *) echo "usage: format.sh [--check]" >&2; exit 2 ;;
esac
command -v clang-format >/dev/null || { echo "format.sh: clang-format is missing (bash scripts/deps.sh format)" >&2; exit 1; }
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || { echo "format.sh: no C++ files found by git ls-files" >&2; exit 1; }
if [ "$mode" = --check ]; then
  if ! clang-format --dry-run -Werror --style=file "${files[@]}"; then
    echo "format.sh: files above are not formatted; run bash scripts/format.sh" >&2
    exit 1
  fi
  echo "format.sh: ${#files[@]} files formatted"
else
  clang-format -i --style=file "${files[@]}"
fi

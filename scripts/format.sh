#!/usr/bin/env bash
# Lays out the tree's C++ sources with clang-format and the checkout's .clang-format.
#   scripts/format.sh            rewrites every tracked .h/.cpp file that differs from the layout
#   scripts/format.sh --check    changes nothing; lists the files that differ, prints the total of
#                                lines that would change and fails when there is any
#   scripts/format.sh [--check] <paths...>   the same, for these files or folders only
# CLANG_FORMAT names the program (default: clang-format-14, else clang-format); the layout is
# written for version 14, and other versions lay out some lines differently.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi

tool="${CLANG_FORMAT:-}"
if [ -z "$tool" ]; then
  tool="$(command -v clang-format-14 || command -v clang-format || true)"
fi
if [ -z "$tool" ]; then
  echo "format.sh: clang-format not found (Debian package clang-format-14)" >&2
  exit 2
fi

# Tracked sources only: build folders, generated files and third-party code stay out.
mapfile -d '' files < <(git ls-files -z -- "${@:-.}" | grep -zE '\.(h|hpp|cpp)$' || true)
if [ "${#files[@]}" -eq 0 ]; then
  echo "format.sh: no C++ files" >&2
  exit 0
fi

if [ "$check" -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$tool" -i --style=file
  exit 0
fi

# The files that differ, from clang-format's own dry run (one process per 50 files); then one
# line per differing file: "<lines changed> <file>".
mapfile -t differing < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 50 -P "$(nproc)" "$tool" --style=file --dry-run 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: .*\[-Wclang-format-violations\]$/\1/p' | sort -u)
report=""
for f in "${differing[@]}"; do
  n=$("$tool" --style=file "$f" | diff "$f" - | grep -c "^<" || true)
  report+="$n $f"$'\n'
done
report="${report%$'\n'}"
if [ -z "$report" ]; then
  echo "format.sh: ${#files[@]} files laid out as .clang-format says"
  exit 0
fi
echo "$report"
echo "$report" | awk -v total="${#files[@]}" \
  '{ lines += $1; files += 1 } END { printf "format.sh: %d of %d files differ from .clang-format, %d lines would change (scripts/format.sh fixes them)\n", files, total, lines }' >&2
exit 1

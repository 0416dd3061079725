#!/usr/bin/env bash
# Lays out the tracked C and C++ sources with clang-format and the repository's .clang-format.
#   scripts/format.sh          rewrites them in place
#   scripts/format.sh --check  changes nothing; lists the files that differ and fails when there are any
# CLANG_FORMAT picks the binary (default clang-format); the layout is tuned for version 14.
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
# Generated or third-party sources are never laid out by us; add their paths here (git pathspecs).
EXCLUDE=()

mode=write
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

command -v "$CLANG_FORMAT" >/dev/null || { echo "format: $CLANG_FORMAT not found (scripts/setup.sh --packages installs it)" >&2; exit 2; }
version=$("$CLANG_FORMAT" --version | grep -oE 'version [0-9]+' | grep -oE '[0-9]+' || true)
[ "$version" = 14 ] || echo "format: $CLANG_FORMAT is version ${version:-unknown}, not 14; its layout may differ" >&2

pathspecs=('*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
for p in "${EXCLUDE[@]+"${EXCLUDE[@]}"}"; do pathspecs+=(":(exclude)$p"); done
mapfile -t files < <(git ls-files -- "${pathspecs[@]}")
[ ${#files[@]} -gt 0 ] || { echo "format: no sources found" >&2; exit 2; }

if [ "$mode" = write ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" "$CLANG_FORMAT" -i --style=file
  exit 0
fi

# One clang-format per file, so that each file that differs is named once.
mapfile -t differing < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$(nproc)" sh -c '"$0" --dry-run -Werror --style=file "$1" >/dev/null 2>&1 || echo "$1"' "$CLANG_FORMAT" |
  sort)
if [ ${#differing[@]} -gt 0 ]; then
  echo "format: ${#differing[@]} of ${#files[@]} files differ from .clang-format (scripts/format.sh rewrites them):" >&2
  printf '  %s\n' "${differing[@]}" >&2
  exit 1
fi
echo "format: all ${#files[@]} files match .clang-format"

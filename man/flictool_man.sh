#!/usr/bin/env bash
# Writes the manual page of flictool from its own help texts, so the page and the program cannot
# disagree: the overview from `flictool --help`, then a section a command from
# `flictool COMMAND --help`, each kept as the program prints it.
#   flictool_man.sh FLICTOOL VERSION OUT
set -euo pipefail
flictool=$1 version=$2 out=$3
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT

# Backslashes and leading dots or quotes mean something to the formatter; keep them as text.
roff() { sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }

commands=$("$flictool" --help | awk '/^commands:/ {on = 1; next} on && /^  [a-z]/ {print $1}')
[ -n "$commands" ] || { echo "flictool_man.sh: $flictool lists no commands" >&2; exit 1; }
{
  echo ".TH FLICTOOL 1 \"December 2026\" \"Glimmerhold $version\" \"User Commands\""
  echo ".SH NAME"
  echo "flictool \\- make, check, play, pack and record flic intros"
  echo ".SH SYNOPSIS"
  echo ".B flictool"
  echo ".I COMMAND"
  echo ".RI [ ARGS ...]"
  echo ".SH DESCRIPTION"
  echo ".nf"
  "$flictool" --help | roff
  echo ".fi"
  for c in $commands; do
    echo ".SH \"flictool $c\""
    echo ".nf"
    "$flictool" "$c" --help | roff
    echo ".fi"
  done
  echo ".SH SEE ALSO"
  echo ".BR glimmerhold (6)"
} > "$tmp"
mv "$tmp" "$out"
trap - EXIT

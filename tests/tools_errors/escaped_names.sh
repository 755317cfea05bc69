#!/usr/bin/env bash
# flictool's messages about files whose names carry terminal controls: an ESC sequence that clears
# the screen and recolours it, a title change ended by BEL, a line break. Each row of the table
# runs one command; what it prints (standard output and error) must name the file with the
# controls escaped ("\033[2J") and hold no control byte but the line ends, and the status must be
# the expected one.
# usage: escaped_names.sh FLICTOOL FILES WORKDIR
set -u
FLICTOOL=$1 FILES=$2 WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

NAME=$'\e[2J\e[31mred\e]0;owned\a\nline'
SHOWN='\033[2J\033[31mred\033]0;owned\007\012line'
cp "$FILES/good.fli" "$WORK/$NAME.fli" || fail "cannot copy good.fli"
cp "$FILES/frame_8x4.png" "$WORK/$NAME.png" || fail "cannot copy frame_8x4.png"

# name | status | the command's arguments (@ is the named file's stem in WORKDIR)
CASES='
info_of_the_file      | 0 | info @.fli
info_json_of_the_file | 0 | info --json @.fli
info_of_no_such_file  | 1 | info @_missing.fli
info_one_too_many     | 2 | info @.fli @.fli
play_of_no_such_file  | 1 | play @_missing.fli
frames_of_the_file    | 0 | frames @.fli @_frames
frames_of_no_such_file| 1 | frames @_missing.fli @_frames_missing
encode_of_the_picture | 0 | encode -o @.fli --force @.png
encode_of_no_picture  | 1 | encode -o @_encoded.fli @_missing.png
encode_over_a_picture | 1 | encode -o @.png @.png
'
while IFS='|' read -r name status arguments; do
  name=$(echo "$name" | tr -d ' ')
  [ -n "$name" ] || continue
  status=$(echo "$status" | tr -d ' ')
  args=()
  for word in $arguments; do args+=("${word//@/$WORK/$NAME}"); done
  "$FLICTOOL" "${args[@]}" >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null
  got=$?
  cat "$WORK/$name.out" "$WORK/$name.err" >"$WORK/$name.all"
  [ "$got" = "$status" ] || fail "$name: status $got, want $status: $(head -c 300 "$WORK/$name.all")"
  # Every byte below a space but the line end, and DEL, is a control a terminal would act on.
  if LC_ALL=C grep -aq $'[\x01-\x09\x0b-\x1f\x7f]' "$WORK/$name.all"; then
    fail "$name: a control byte reaches the terminal: $(LC_ALL=C od -c "$WORK/$name.all" | head -5)"
  fi
  case $name in
    info_json*) grep -aqF '\u001b[2J\u001b[31mred' "$WORK/$name.all" || fail "$name: the name is not in the JSON" ;;
    *) grep -aqF -- "$SHOWN" "$WORK/$name.all" || fail "$name: the name is not shown escaped: $(head -c 300 "$WORK/$name.all")" ;;
  esac
  echo "$name: PASS"
done <<<"$CASES"
echo PASS

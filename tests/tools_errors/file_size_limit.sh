#!/bin/sh
# Runs a command as on a disk that fills up: no file it writes may grow past BLOCKS of 1024 bytes,
# and a write past that fails (EFBIG) instead of ending the process with SIGXFSZ.
#   file_size_limit.sh BLOCKS COMMAND ARGS...
trap '' XFSZ
ulimit -f "$1" || exit 2
shift
exec "$@"

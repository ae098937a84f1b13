#!/usr/bin/env bash
# Starts a program as a new user would (fresh home and runtime folder) on the current X
# display, floods its endpoint with msg_flood and ends it again.
#
#   flood.sh PROGRAM TITLE MODE COUNT [PING_MESSAGE PING_WPARAM]
#   e.g. flood.sh build/bin/VelmoraServer TVR_Server idle 1000
#        flood.sh build/bin/Inkora Tessaro idle 4000 1 0
#        flood.sh build/bin/Inkora Tessaro frames 30
set -euo pipefail
program=$1 title=$2 mode=$3 count=$4
shift 4
tool=${MSG_FLOOD:-$(dirname "$program")/msg_flood}
user=$(mktemp -d /tmp/flood-user.XXXXXX)
mkdir -m 700 "$user/home" "$user/run" "$user/tmp"
export HOME=$user/home XDG_RUNTIME_DIR=$user/run TMPDIR=$user/tmp
"$program" >"$user/program.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$user"' EXIT
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/velmora/$title" ] && break
  sleep 0.1
done
sleep 2 # let it finish starting
"$tool" "$mode" "$title" "$pid" "$count" "$@"

#!/usr/bin/env bash
# Runs capture_bench on a private Xvfb at 1920x1080 and at 3840x2160, with openbox and a few
# windows, so the window list has something to read. Usage: run.sh <capture_bench> [args...]
set -euo pipefail
bench="$1"; shift
for size in 1920x1080 3840x2160; do
  read_fd=$(mktemp -u)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$read_fd.num" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$read_fd.num" ] && break; sleep 0.05; done
  DISPLAY=":$(cat "$read_fd.num")"
  export DISPLAY
  rm -f "$read_fd.num"
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
  helpers=()
  for i in 1 2 3 4 5 6; do
    xmessage -geometry 300x120+$((i * 150))+$((i * 90)) -title "Bench window $i" "window $i" >/dev/null 2>&1 &
    helpers+=($!)
  done
  sleep 1
  echo "== $size"
  "$bench" "$@" || true
  kill "${helpers[@]}" "$wm" "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
done

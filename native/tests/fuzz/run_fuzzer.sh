#!/usr/bin/env bash
# run_fuzzer.sh <fuzzer> <seed corpus> <work dir>: 30 seconds on a copy of the seeds; a crash
# leaves its input in the work dir and fails the test.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3
rm -rf "$work" && mkdir -p "$work/corpus"
cp "$seeds"/* "$work/corpus/"
cd "$work"
"$fuzzer" -max_total_time=30 -max_len=4096 -print_final_stats=1 corpus

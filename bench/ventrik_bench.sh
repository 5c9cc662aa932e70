#!/usr/bin/env bash
# Times VENTRIK against `wc -l` and `cat > /dev/null` on one large generated BASIC file, with a
# warm cache, and reports the median of several runs as throughput, and VENTRIK's peak resident
# memory. Goals: VENTRIK at least the throughput of `wc -l` (aim: that of `cat`), memory under
# 8 MiB. The machine's other load slows VENTRIK's two threads more than the others: check it.
#
#   bench/ventrik_bench.sh [size in MiB, default 256] [runs, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."

size_mib=${1:-256}
runs=${2:-5}

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKIT_TESTS=OFF >/dev/null
cmake --build "$build" --target VENTRIK -j2 >/dev/null
ventrik=$PWD/$build/bin/VENTRIK

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/PROG.BAS
LC_ALL=C awk -v mib="$size_mib" -v seed=1 -f bench/make_basic.awk >"$file"
printf '10 PRINT "HELLO"\r\n' >"$work/TINY.BAS"
bytes=$(stat -c %s "$file")

# Seconds that one run of the command takes, its output thrown away.
seconds_for() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

run_ventrik() { "$ventrik" "$file"; }
run_wc() { wc -l "$file"; }
run_cat() { cat "$file"; }

report() {
  local name=$1 seconds=$2
  awk -v n="$name" -v s="$seconds" -v b="$bytes" \
    'BEGIN { printf "%-10s %8.3f s %8.0f MB/s\n", n, s, b / s / 1e6 }'
}

# Takes the runs in turns, with a warm cache, so that a busy moment hits all three alike.
measure() {
  cat "$file" >/dev/null
  run_ventrik >/dev/null
  : >"$work/ventrik.times"
  : >"$work/wc.times"
  : >"$work/cat.times"
  for ((i = 0; i < runs; i++)); do
    seconds_for run_ventrik >>"$work/ventrik.times"
    seconds_for run_wc >>"$work/wc.times"
    seconds_for run_cat >>"$work/cat.times"
  done
  local ventrik_s wc_s cat_s
  ventrik_s=$(median <"$work/ventrik.times")
  wc_s=$(median <"$work/wc.times")
  cat_s=$(median <"$work/cat.times")
  echo "$1:"
  report "VENTRIK" "$ventrik_s"
  report "wc -l" "$wc_s"
  report "cat" "$cat_s"
  awk -v v="$ventrik_s" -v w="$wc_s" -v c="$cat_s" \
    'BEGIN { printf "VENTRIK / wc -l throughput: %.2f, / cat: %.2f (goal at least 1.0 of wc -l)\n", w / v, c / v }'
}

counts=$(run_ventrik |
  LC_ALL=C grep -ao '[0-9][0-9]* \(Lines of Source Code\|Executable Source Statements\)' |
  paste -sd ',' | sed 's/,/, /')
echo "File: $bytes bytes ($size_mib MiB of BASIC), median of $runs runs, warm cache"
echo "Load average: $(cut -d ' ' -f 1-3 /proc/loadavg) on $(nproc) processors"
echo "VENTRIK counted: $counts"
# The system keeps a file's cached pages as it got them: a file just written in small pieces, or
# one read from disk in large blocks, which cost less to map. Both are common; both are measured.
measure "Just written"
dd if="$file" iflag=nocache count=0 status=none
measure "Read back from disk"

if [ -x /usr/bin/time ]; then
  big=$(/usr/bin/time -f %M "$ventrik" "$file" 2>&1 >/dev/null | tail -1)
  tiny=$(/usr/bin/time -f %M "$ventrik" "$work/TINY.BAS" 2>&1 >/dev/null | tail -1)
  echo "VENTRIK peak RSS: $big KiB on this file, $tiny KiB on a one-line file (goal under 8192 KiB)"
else
  echo "VENTRIK peak RSS: not measured (/usr/bin/time is missing: apt-get install time)"
fi

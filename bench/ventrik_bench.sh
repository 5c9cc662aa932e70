#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times VENTRIK against `wc -l` and `cat > /dev/null` on one large generated BASIC file, with a
# warm cache, in both ways the system may hold the file's pages; reports the median of several
# runs taken in turns, and VENTRIK's peak resident memory. Goals: VENTRIK as chosen by default at
# least the throughput of `wc -l` (aim: that of `cat`), memory under 8 MiB.
#
# Each kernel is also timed on its own, with the file kept to one process (VENTRIK_PROCESSES=1)
# and shared with the second process, so that the kernels and the split are measured apart; the
# fastest kernel also with three and four processes, which gain only where there are processors
# for them. The machine's other load slows the split more than the single commands: the load
# average is shown.
#
#   bench/ventrik_bench.sh [size in MiB, default 256] [runs, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."

size_mib=${1:-256}
runs=${2:-5}

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKIT_TESTS=ON >/dev/null
cmake --build "$build" --target VENTRIK scan_kernel_bench -j2 >/dev/null
ventrik=$PWD/$build/bin/VENTRIK
mapfile -t kernels < <("$build"/bench/scan_kernel_bench --kernels)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/PROG.BAS
LC_ALL=C awk -v mib="$size_mib" -v seed=1 -f bench/make_basic.awk >"$file"
printf '10 PRINT "HELLO"\r\n' >"$work/TINY.BAS"
bytes=$(stat -c %s "$file")

# The commands timed, by name: VENTRIK as chosen by default, each kernel in one process and in
# two, the fastest in three and four, then the yardsticks.
names=(default)
for kernel in "${kernels[@]}"; do names+=("$kernel/1" "$kernel/2"); done
names+=("${kernels[-1]}/3" "${kernels[-1]}/4" "wc -l" cat)

run() {
  case $1 in
    default) "$ventrik" "$file" ;;
    "wc -l") wc -l "$file" ;;
    cat) cat "$file" ;;
    */*) VENTRIK_KERNEL=${1%/*} VENTRIK_PROCESSES=${1#*/} "$ventrik" "$file" ;;
  esac
}

# Seconds that one run of the command takes, its output thrown away: on the clock, and of
# processor time (user and system, its processes together).
seconds_for() {
  local TIMEFORMAT='%3R %3U %3S'
  { time run "$1" >/dev/null; } 2>&1 | awk '{ printf "%s %.3f\n", $1, $2 + $3 }'
}

# The median of a column (1: on the clock, 2: processor time).
median() { awk -v c="${1:-1}" '{ print $c }' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Takes the runs in turns, so that a busy moment hits all commands alike, and prints one line for
# each: seconds, throughput, and throughput as a multiple of that of `wc -l` and of `cat`; then
# the processor seconds and their multiple for `wc -l`, which other load disturbs less (on a
# machine with nothing else to do, one process takes about that long on the clock).
measure() {
  cat "$file" >/dev/null
  run default >/dev/null
  local i name
  for name in "${names[@]}"; do : >"$work/${name//[ \/]/_}.times"; done
  for ((i = 0; i < runs; i++)); do
    for name in "${names[@]}"; do seconds_for "$name" >>"$work/${name//[ \/]/_}.times"; done
  done
  local wc_s cat_s wc_cpu
  wc_s=$(median <"$work/wc_-l.times")
  cat_s=$(median <"$work/cat.times")
  wc_cpu=$(median 2 <"$work/wc_-l.times")
  echo "$1 (load average $(cut -d ' ' -f 1 /proc/loadavg) after):"
  printf '  %-22s %9s %10s %8s %8s %9s %8s\n' "" seconds MB/s "x wc -l" "x cat" "cpu s" "x wc -l"
  for name in "${names[@]}"; do
    local s cpu label=$name
    s=$(median <"$work/${name//[ \/]/_}.times")
    cpu=$(median 2 <"$work/${name//[ \/]/_}.times")
    case $name in
      */1) label="${name%/*}, one process" ;;
      */2) label="${name%/*}, two" ;;
      */3) label="${name%/*}, three" ;;
      */4) label="${name%/*}, four" ;;
    esac
    awk -v n="$label" -v s="$s" -v b="$bytes" -v w="$wc_s" -v c="$cat_s" -v p="$cpu" \
      -v wp="$wc_cpu" 'BEGIN { printf "  %-22s %9.3f %10.0f %8.2f %8.2f %9.3f %8.2f\n",
        n, s, b / s / 1e6, w / s, c / s, p, wp / p }'
  done
}

counts=$(run default |
  LC_ALL=C grep -ao '[0-9][0-9]* \(Lines of Source Code\|Executable Source Statements\)' |
  paste -sd ',' | sed 's/,/, /')
echo "File: $bytes bytes ($size_mib MiB of BASIC), median of $runs runs taken in turns, warm cache"
echo "Load average: $(cut -d ' ' -f 1-3 /proc/loadavg) on $(nproc) processors"
echo "VENTRIK counted: $counts; default kernel: ${kernels[-1]}"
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

#!/usr/bin/env bash
# Runs a cross-built tool through its emulator and the native tool side by side, standard
# output redirected to files and standard input from the null device, and wants the same
# bytes on standard output and standard error and the same exit status from both. The
# longest runs are compared by digest, their files removed as soon as they are hashed.
# Each run has a deadline: a run that hangs fails its case, named, and the next one runs.
#
# Usage: compare-with-native.sh NATIVE-TOOL WORK-DIR CASE-SET EMULATOR... CROSS-TOOL
# CASE-SET is "texts" (usage and error reports, help and version, bad options, the write
# error) or "seeds" (seeded runs of many lengths: the text report, JSON, the hoard's
# summary and CSV).
set -euo pipefail

native=$1
work=$2
set_name=$3
shift 3
cross=("$@")  # the emulator with its arguments, then the cross-built tool
. "$(dirname "$0")/../package/deadline.sh"
# The longest case, 16,777,215 gems, takes the native tool about a second and an emulated
# one under half a minute.
nativeLimit=60
crossLimit=300

if [[ ! -x $native ]]; then
  echo "no native tool at $native: build it first (cmake --workflow --preset test)" >&2
  exit 1
fi
mkdir -p "$work"
# Every case runs inside the work folder, where a file matches the wildcard case below:
# paths given relative to where the script started are made absolute first.
native=$(realpath "$native")
for i in "${!cross[@]}"; do
  [[ ${cross[i]} == /* || ! -e ${cross[i]} ]] || cross[i]=$(realpath "${cross[i]}")
done
cd "$work"
work=$PWD
export TZ=UTC

failures=0

# $1: a name for the case; $2: "bytes" or "digest"; the rest: the tool's arguments.
compare() {
  local name=$1 how=$2
  shift 2
  local n="$work/$name.native" c="$work/$name.cross"
  local n_status=0 c_status=0
  within "$nativeLimit" "$native" "$@" </dev/null >"$n.out" 2>"$n.err" || n_status=$?
  within "$crossLimit" "${cross[@]}" "$@" </dev/null >"$c.out" 2>"$c.err" || c_status=$?
  # Under Wine, twice in some 2000 starts here, a run ended at once with a failure and not
  # a byte written: such a run gets one more try. A tool that fails that way itself fails
  # the second time too; one that ran out of time gets no second try.
  if ((c_status != 0 && c_status != 124 && c_status != 137 && n_status == 0)) &&
    [[ ! -s $c.out && ! -s $c.err ]]; then
    echo "the cross-built tool ended with status $c_status and wrote nothing: once more"
    c_status=0
    within "$crossLimit" "${cross[@]}" "$@" </dev/null >"$c.out" 2>"$c.err" || c_status=$?
  fi
  local verdict=same detail=""
  if [[ $how == digest ]]; then
    local n_sum c_sum
    n_sum=$(sha256sum <"$n.out" | cut -c1-64)
    c_sum=$(sha256sum <"$c.out" | cut -c1-64)
    detail="$(stat -c %s "$n.out") bytes, sha256 $n_sum"
    rm -f "$n.out" "$c.out"
    [[ $n_sum == "$c_sum" ]] || { verdict=DIFFERENT; detail="sha256 $n_sum native, $c_sum cross"; }
  else
    detail="$(stat -c %s "$n.out") bytes"
    cmp -s "$n.out" "$c.out" || { verdict=DIFFERENT; detail="standard output differs"; }
  fi
  cmp -s "$n.err" "$c.err" || { verdict=DIFFERENT; detail="standard error differs"; }
  [[ $n_status == "$c_status" ]] ||
    { verdict=DIFFERENT; detail="exit status $n_status native, $c_status cross"; }
  # A run's own standard error took the message of its deadline (within, 124 or 137).
  ((n_status != 124 && n_status != 137)) ||
    { verdict=DIFFERENT; detail="timed out after $nativeLimit s: $native $*"; }
  ((c_status != 124 && c_status != 137)) ||
    { verdict=DIFFERENT; detail="timed out after $crossLimit s: ${cross[*]} $*"; }
  printf '%-9s %-40s %s (exit %s)\n' "$verdict" "$*" "$detail" "$n_status"
  [[ $verdict == same ]] || failures=$((failures + 1))
}

case $set_name in
  texts)
    compare no-argument bytes
    compare zero bytes 0
    compare negative bytes -5
    compare hex-minus-one bytes '&HFFFF'
    compare word bytes gems
    compare overflow bytes 1E39
    compare type-mismatch bytes 5.5%
    compare count-too-large bytes 16777216
    compare help bytes --help
    compare version bytes --version
    compare unknown-option bytes --jsn 5
    compare malformed-seed bytes --seed 25:00 5
    compare csv-and-json bytes --csv --json 5
    compare summary-overflow bytes --summary 1E39
    compare csv-usage bytes --csv abc
    # A wildcard reaches the tool as typed, even where a file matches it: a C library that
    # expands wildcards itself (some do on Windows) would show the file's name instead.
    touch -- "$work/--wildcard-match"
    compare wildcard bytes '--w*' 5
    # A full device: the report is lost, a message on standard error, status 1.
    within "$nativeLimit" "$native" 3 >/dev/full 2>"$work/full.native.err" </dev/null &&
      n_status=0 || n_status=$?
    within "$crossLimit" "${cross[@]}" 3 >/dev/full 2>"$work/full.cross.err" </dev/null &&
      c_status=0 || c_status=$?
    if [[ $n_status == "$c_status" && $n_status != 0 ]] &&
      cmp -s "$work/full.native.err" "$work/full.cross.err"; then
      printf '%-9s %-40s %s\n' same '3 >/dev/full' "exit $n_status, $(cat "$work/full.native.err")"
    else
      printf '%-9s %-40s exit %s native, %s cross\n' DIFFERENT '3 >/dev/full' "$n_status" "$c_status"
      # Standard error of each, which holds the message of a deadline that was passed.
      cat "$work/full.native.err" "$work/full.cross.err"
      failures=$((failures + 1))
    fi
    ;;
  seeds)
    # The worked time of day and its report of every length; the longest two by digest.
    for count in 1 25 100000; do compare "seed-$count" bytes --seed 12:34:56.78 "$count"; done
    compare seed-1000000 digest --seed 12:34:56.78 1000000
    compare seed-16777215 digest --seed 12:34:56.78 16777215
    # Midnight, whose negated time is -0.0; the last hundredth of the day; another seed.
    compare midnight bytes --seed 0:00:00 1000
    compare last-hundredth bytes --seed 23:59:59.99 1000
    compare early bytes --seed 3:57:49.69 1000
    # Values written as the shortest decimals that read back the same.
    compare json bytes --json --seed 7:18:08.91 100000
    # The hoard: its groups in order and its exact totals in 64-bit cents (two machine
    # words on a 32-bit target), over the longest run too; and CSV, a row a gem or a group.
    compare summary-100000 bytes --summary --seed 12:34:56.78 100000
    compare summary-16777215 bytes --summary --seed 12:34:56.78 16777215
    compare json-summary bytes --json --summary --seed 23:59:59.99 100000
    compare csv bytes --csv --seed 3:57:49.69 100000
    compare csv-summary bytes --csv --summary --seed 0:00:00 1000000
    ;;
  *)
    echo "unknown case set '$set_name'" >&2
    exit 2
    ;;
esac

((failures == 0)) && echo "The cross-built tool writes the native tool's bytes." ||
  echo "$failures cases differ."
exit $((failures != 0))

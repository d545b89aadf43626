#!/usr/bin/env bash
# The hoard at the largest count: the summary of 16777215 gems against the CSV and the
# JSON document of the same seed (every group's count and subtotal, the exact total), and
# the summary's time against the text report's, both written to a file on tmpfs, in
# interleaved rounds of one run.
#
# Usage: bench/hoard_check.sh [path/to/kestrivo]   (default: build/bench/kestrivo)
# Environment: COUNT (default 16777215), SEED (default 12:34:56.78), ROUNDS (default 7).
set -euo pipefail
tool=$(realpath "${1:-build/bench/kestrivo}")
count=${COUNT:-16777215}
seed=${SEED:-12:34:56.78}
rounds=${ROUNDS:-7}
work=$(mktemp -d /dev/shm/kestrivo-hoard.XXXXXX)
trap 'rm -rf "$work"' EXIT

"$tool" --seed "$seed" --json --summary "$count" >"$work/summary.json"
"$tool" --seed "$seed" --csv "$count" >"$work/gems.csv"
"$tool" --seed "$seed" --csv --summary "$count" >"$work/summary.csv"
"$tool" --seed "$seed" --summary "$count" >"$work/summary.txt"
"$tool" --seed "$seed" --json "$count" | tail -c 200 >"$work/gems-tail.json"
python3 - "$work" <<'PY'
import csv, json, struct, sys
from decimal import Decimal, ROUND_HALF_UP
work = sys.argv[1]

def cents(value):
    """The single-precision value of a JSON number, exactly, rounded half up to cents."""
    single = struct.unpack("f", struct.pack("f", value))[0]
    return Decimal(single).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)

summary = json.load(open(f"{work}/summary.json"))
groups = {(g["name"], g["category"], cents(g["value"])):
          (g["count"], Decimal(str(g["subtotal"]))) for g in summary["summary"]["groups"]}
# Every gem's row, grouped here: the counts and the subtotals of its values in cents.
counted = {}
with open(f"{work}/gems.csv", newline="") as rows:
    for row in csv.DictReader(rows):
        key = (row["name"], row["category"], Decimal(row["value"]))
        n, cents = counted.get(key, (0, Decimal(0)))
        counted[key] = (n + 1, cents + Decimal(row["value"]))
assert len(counted) == len(groups), (len(counted), len(groups))
for key, (n, cents) in counted.items():
    assert groups[key] == (n, cents), (key, groups[key], n, cents)
exact = sum(cents for _, cents in counted.values())
assert Decimal(str(summary["exact_total"])) == exact, (summary["exact_total"], exact)
with open(f"{work}/summary.csv", newline="") as rows:
    assert sum(Decimal(r["subtotal"]) for r in csv.DictReader(rows)) == exact
tail = open(f"{work}/gems-tail.json").read()
assert f'"exact_total": {summary["exact_total"]}' in tail, tail
text_total = open(f"{work}/summary.txt").read().rstrip("\r\n").rsplit("=", 1)[1]
assert Decimal(text_total.replace(",", "").replace("gp", "").strip()) == exact, text_total
print(f"{summary['count']} gems in {len(groups)} groups; exact total {exact} gp in the "
      "summary, the CSV and both JSON documents")
PY

# Interleaved rounds: the text report, then the summary, each to a tmpfs file.
report=() summary=()
for ((round = 0; round < rounds; round++)); do
  start=$(date +%s.%N); "$tool" --seed "$seed" "$count" >"$work/report.txt"; end=$(date +%s.%N)
  report+=("$(echo "$end - $start" | bc)")
  start=$(date +%s.%N); "$tool" --seed "$seed" --summary "$count" >"$work/summary.txt"; end=$(date +%s.%N)
  summary+=("$(echo "$end - $start" | bc)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
r=$(median "${report[@]}") s=$(median "${summary[@]}")
echo "text report: median $r s; summary: median $s s; summary / report: $(echo "scale=3; $s / $r" | bc)"

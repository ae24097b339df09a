#!/usr/bin/env bash
# Times `brimora --run` against bgolly (QuickLife) on the same 2500 x 2500
# soup at density 1/3 for 500 generations on the bounded plane, checks that
# both give the same population in every generation, and that brimora is at
# least 20 times faster end to end (loading, stepping, printing).
#
#   scripts/compare_bgolly.sh [BRIMORA] [GENERATIONS]
#
# BRIMORA defaults to build/app/brimora; bgolly comes with Debian's golly
# package. Each program runs three times; the fastest run of each counts.
# Exit status 0 when both agree and the ratio is reached, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

brimora=${1:-build/app/brimora}
generations=${2:-500}
side=2500
required_ratio=20

command -v bgolly >/dev/null || { echo "bgolly is not installed (apt-get install golly)" >&2; exit 1; }
[ -x "$brimora" ] || { echo "no program at $brimora (build it first)" >&2; exit 1; }
bgolly_version=$( (bgolly --help 2>&1 || true) | head -n 1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The soup as plaintext: each cell alive with probability 1/3 (fixed seed).
awk -v side="$side" 'BEGIN {
    srand(20261222);
    print "!Name: soup";
    for (y = 0; y < side; ++y) {
        row = "";
        for (x = 0; x < side; ++x)
            row = row (rand() < 1 / 3 ? "O" : ".");
        print row;
    }
}' >"$work/soup.cells"

# Brimora's own RLE writer makes the file both programs read; the header
# gets the bounded plane, so the field is the same for both.
"$brimora" --run 0 --size "${side}x${side}" --output "$work/plain.rle" "$work/soup.cells" >/dev/null
if ! grep -q "^x = $side, y = $side, rule = B3/S23\$" "$work/plain.rle"; then
    echo "the soup's live cells do not fill the ${side} x ${side} box" >&2
    exit 1
fi
sed "s/^x = $side, y = $side, rule = B3\\/S23\$/x = $side, y = $side, rule = B3\\/S23:P$side,$side/" \
    "$work/plain.rle" >"$work/soup.rle"

# Seconds of the fastest of three runs of the command, its output kept.
fastest() {
    local out=$1
    shift
    local best=""
    for _ in 1 2 3; do
        local start end seconds
        start=$(date +%s.%N)
        "$@" >"$out" 2>/dev/null
        end=$(date +%s.%N)
        seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
        if [ -z "$best" ] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then
            best=$seconds
        fi
    done
    printf '%.3f' "$best"
}

brimora_seconds=$(fastest "$work/brimora.txt" "$brimora" --run "$generations" "$work/soup.rle")
bgolly_seconds=$(fastest "$work/bgolly.out" bgolly -a QuickLife -m "$generations" "$work/soup.rle")

# bgolly prints "G: P" with thousands separators after two banner lines.
grep -E '^[0-9]+: ' "$work/bgolly.out" | tr -d ',' | sed 's/: / /' >"$work/bgolly.txt"

status=0
if ! cmp -s "$work/brimora.txt" "$work/bgolly.txt"; then
    echo "the populations differ:" >&2
    diff "$work/brimora.txt" "$work/bgolly.txt" | head -n 10 >&2
    status=1
fi
lines=$(wc -l <"$work/brimora.txt")
final=$(tail -n 1 "$work/brimora.txt")
ratio=$(awk -v g="$bgolly_seconds" -v b="$brimora_seconds" 'BEGIN { print g / b }')

echo "soup: ${side} x ${side}, density 1/3, $generations generations, $(nproc) cores"
echo "populations: $lines lines, generation 0: $(head -n 1 "$work/brimora.txt" | cut -d' ' -f2), final: ${final#* }"
echo "brimora --run: ${brimora_seconds} s"
echo "bgolly -a QuickLife: ${bgolly_seconds} s ($bgolly_version)"
printf 'brimora is %.1f times faster (at least %d required)\n' "$ratio" "$required_ratio"
if awk -v r="$ratio" -v q="$required_ratio" 'BEGIN { exit !(r < q) }'; then
    status=1
fi
[ "$status" = 0 ] && echo "agree: yes" || echo "FAILED" >&2
exit "$status"

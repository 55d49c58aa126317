#!/bin/bash
# Builds the fuzz targets in build/fuzz and runs each for a bounded time, one
# after another (never part of `make test`).
#
#   tools/fuzz/run_fuzzers.sh [seconds per target] [target ...]
#
# Seconds default to 150; targets default to all of them. Each corpus starts
# from the bundled example's files and the regression fixtures of
# tests/fixtures/fuzz/<target>, and grows in build/fuzz/corpus/<target>.
# Inputs that fail land in build/fuzz/artifacts/<target>/; a line per target
# (CPU seconds, executions, artifacts) is appended to build/fuzz/report.txt.
set -euo pipefail

cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build/fuzz
seconds=${1:-150}
shift || true
all_targets="aux nodes shapes placement nets rows route options subnet_state history_costs
             placement_update benchmark gr"
targets=${*:-$all_targets}

tools/fuzz/install_fuzzer.sh
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTARVO_FUZZ=ON -DTARVO_TESTS=OFF > /dev/null
build_list="Tarvo"
for t in $targets; do build_list="$build_list fuzz_$t"; done
cmake --build "$build" -j 2 --target $build_list

tiny=$root/examples/tiny
seeds=$build/seeds
mkdir -p "$seeds"
# The example's own state files, for the targets that read them back.
(cd "$seeds" && ASAN_OPTIONS=detect_leaks=0 "$build/Tarvo" "$tiny/tiny.aux" -plSol "$tiny/tiny.pl" \
    -WriteSubNetState tiny.state -WriteHistoryCostsChange tiny.hist > /dev/null)
printf '3.5 2\n(1 1 0)H<2.5 3>\n(2 3 1)V<1 4>\n' > "$seeds/small.hist"

seed_files() {
    case $1 in
        aux) echo "$tiny/tiny.aux" ;;
        nodes) echo "$tiny/tiny.nodes" ;;
        shapes) echo "$tiny/tiny.shapes" ;;
        placement | placement_update) echo "$tiny/tiny.pl" ;;
        nets) echo "$tiny/tiny.nets" ;;
        rows) echo "$tiny/tiny.scl" ;;
        route) echo "$tiny/tiny.route" ;;
        options) echo "$root/tools/fuzz/seeds/options" ;;
        subnet_state) echo "$seeds/tiny.state $seeds/tiny.state-threeD $seeds/tiny.state-twoPointFiveD" ;;
        history_costs) echo "$seeds/tiny.hist $seeds/small.hist" ;;
        benchmark) echo "$seeds/benchmark $seeds/benchmark-threeD $seeds/benchmark-twoPointFiveD" ;;
        gr) echo "$root/tests/fixtures/gr/small08.gr $root/tests/fixtures/gr/small07.gr $seeds/small08-threeD.gr" ;;
    esac
}
for f in tiny.nodes tiny.nets tiny.pl tiny.scl tiny.shapes tiny.route; do
    cat "$tiny/$f"
    echo "@@"
done > "$seeds/benchmark"
{ echo "#! -threeD"; cat "$root/tests/fixtures/gr/small08.gr"; } > "$seeds/small08-threeD.gr"
# The same in the other grid modes.
for mode in threeD twoPointFiveD; do
    { echo "#! -$mode"; cat "$seeds/benchmark"; } > "$seeds/benchmark-$mode"
    { echo "#! -$mode"; cat "$seeds/tiny.state"; } > "$seeds/tiny.state-$mode"
done

for t in $targets; do
    corpus=$build/corpus/$t
    artifacts=$build/artifacts/$t
    mkdir -p "$corpus" "$artifacts"
    for f in $(seed_files "$t"); do cp "$f" "$corpus/seed-$(basename "$f")"; done
    if [ -d "$root/tests/fixtures/fuzz/$t" ]; then cp "$root/tests/fixtures/fuzz/$t"/* "$corpus/"; fi
    log=$build/$t.log
    echo "== fuzz_$t for ${seconds}s"
    set +e
    ( cd "$build" && /usr/bin/time -f "%U %S" -o "$build/$t.time" "$build/fuzz_$t" "$corpus" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=16384 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 ) > "$log" 2>&1
    status=$?
    set -e
    cpu=$(tail -1 "$build/$t.time" | awk '{printf "%.1f", ($1 + $2) / 60}' 2>/dev/null || echo "?")
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
    found=$(ls "$artifacts" | wc -l)
    line="$(date -u +%F) fuzz_$t: ${cpu} CPU min, ${runs:-?} executions, status $status, $found artifact(s)"
    echo "$line" | tee -a "$build/report.txt"
done

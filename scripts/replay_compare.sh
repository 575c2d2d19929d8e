#!/usr/bin/env bash
# Records seeded headless runs of every scene (trace and dump) and compares them with a recording
# made earlier, so a change meant to make the game faster can be shown to change nothing it does.
#
#   scripts/replay_compare.sh record BINARY DIR   writes DIR/<scene>.<case>.<seed>.txt
#   scripts/replay_compare.sh check  BINARY DIR   records into a temporary folder and diffs with DIR
#
# Typical use: build the commit to compare against, copy its binary aside, record; then build the
# change and check against that recording.
set -euo pipefail

mode=${1:-}
bin=${2:-}
dir=${3:-}
if [[ -z $mode || -z $bin || -z $dir || ($mode != record && $mode != check) ]]; then
    echo "usage: $0 record|check BINARY DIR" >&2
    exit 2
fi
seeds=(${REPLAY_SEEDS:-1 2 7})

# The careful red-light player: runs on green, stands on red.
careful='0.5 press Okay
0.82 stick 0 1
5.25 stick 0 0
12.58 stick 0 1
15.95 stick 0 0
22.15 stick 0 1
24.95 stick 0 0
30.78 stick 0 1
33.17 stick 0 0
38.8 stick 0 1
40.85 stick 0 0'

# Script lines (joined with a literal \n) doing ACTION from FROM every STEP seconds until UNTIL.
every() {
    awk -v from="$1" -v step="$2" -v until="$3" -v what="$4" \
        'BEGIN { sep = ""; for (t = from; t < until; t += step) { printf "%s%.2f %s", sep, t, what; sep = "\\n" } }'
}

# Dalgona strokes: hold 2 s, rest 0.3 s.
strokes() {
    awk -v from="$1" -v until="$2" \
        'BEGIN { sep = ""; for (t = from; t < until; t += 2.3) { printf "%s%.2f down 0.5 0.3\\n%.2f up 0.5 0.3", sep, t, t + 2; sep = "\\n" } }'
}

# The kick fight's hit and run: a diagonal run, a stop and a kick, round the arena.
hit_and_run() {
    awk 'BEGIN { split("0.7 -0.7 -0.7 0.7", dx, " "); split("0.7 0.7 -0.7 -0.7", dy, " ");
                 printf "0.5 press btnstart2"; t = 1.0;
                 for (k = 0; t < 28; ++k) { printf "\\n%.2f stick %s %s", t, dx[k % 4 + 1], dy[k % 4 + 1];
                     t += 2.5; printf "\\n%.2f stick 0 0\\n%.2f press kicking", t, t + 0.05; t += 3.05 } }'
}

# Every scene gets an idle run; scenes with a known way in get scripted runs too.
# Each case: NAME|SECONDS|SCRIPT (script lines separated by newlines).
cases_for() {
    case $1 in
    boot)
        echo "idle|12|"
        printf 'ads|14|9.0 press ad_close\\n9.5 tap 0.5 0.5\n'
        ;;
    redlight)
        echo "idle|15|"
        printf 'careful|48|%s\n' "${careful//$'\n'/\\n}"
        printf 'rush|20|0.5 press Okay\\n0.6 stick 0 1\\n13.0 press btn_retry\n'
        ;;
    glassbridge)
        echo "idle|10|"
        printf 'taps|20|7.2 press btn_start\\n7.3 tap 0.34 0.56\\n8.2 tap 0.66 0.515\\n9.1 tap 0.34 0.515\\n10.0 tap 0.66 0.515\n'
        ;;
    guard_day1)
        echo "idle|10|"
        printf 'start|20|0.5 press TapToStart\\n3.0 down 0.5 0.5\\n3.5 move 0.6 0.45\\n4.0 up 0.6 0.45\\n6.0 tap 0.5 0.5\n'
        ;;
    kickfight)
        echo "idle|10|"
        printf 'hitrun|30|%s\n' "$(hit_and_run)"
        ;;
    tugofwar)
        echo "idle|10|"
        printf 'pull|24|0.5 press btn_start\\n%s\n' "$(every 0.6 0.1 22 'tap 0.5 0.3')"
        ;;
    dalgona)
        echo "idle|10|"
        printf 'strokes|30|0.5 tap 0.31 0.54\\n2.5 press btn_start_game\\n%s\n' "$(strokes 3.0 28)"
        ;;
    marbles)
        echo "idle|10|"
        printf 'throws|24|0.5 press btnstartlvl5\\n%s\n' "$(every 2.0 3.0 20 'press multicoins')"
        ;;
    finalduel)
        echo "idle|10|"
        printf 'run|26|0.5 tap 0.5 0.3\\n1.2 down 0.5 0.3\\n1.3 move 0.6 0.3\\n1.4 up 0.6 0.3\\n%s\n' \
            "$(every 12.2 0.5 24 'press kicking')"
        ;;
    guard_day2 | guard_day3)
        echo "idle|10|"
        printf 'start|20|0.5 press TapToStart\\n3.0 down 0.5 0.5\\n3.5 move 0.6 0.45\\n4.0 up 0.6 0.45\\n6.0 tap 0.5 0.5\n'
        ;;
    *)
        echo "idle|10|"
        printf 'taps|12|0.6 tap 0.5 0.5\\n1.0 tap 0.5 0.3\\n2.0 stick 0 1\\n5.0 stick 0 0\n'
        ;;
    esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$dir
if [[ $mode == check ]]; then
    out=$work/now
fi
mkdir -p "$out"

scenes=$("$bin" --list-scenes | awk '{print $NF}')
runs=0
for scene in $scenes; do
    while IFS='|' read -r name seconds script; do
        [[ -z $name ]] && continue
        printf '%b\n' "$script" >"$work/input.txt"
        for seed in "${seeds[@]}"; do
            rm -rf "$work/data"
            mkdir -p "$work/data"
            file=$out/$scene.$name.$seed.txt
            status=0
            "$bin" --headless --scene "$scene" --seconds "$seconds" --seed "$seed" --data "$work/data" \
                --input "$work/input.txt" --trace --dump --dump-settings >"$file" 2>&1 || status=$?
            echo "exit $status" >>"$file"
            runs=$((runs + 1))
        done
    done < <(cases_for "$scene")
done

if [[ $mode == record ]]; then
    echo "recorded $runs runs in $dir"
    exit 0
fi
if diff -r "$dir" "$out" >"$work/diff.txt"; then
    echo "identical: $runs runs"
else
    head -n 60 "$work/diff.txt"
    echo "DIFFERENT (see above)"
    exit 1
fi

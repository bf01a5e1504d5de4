#!/bin/bash
# Launch to first page, side by side: nubo, Geeqie and gThumb on one folder of 1,000 JPEG photos
# of 2-12 megapixels under Xvfb + openbox. For each program and run: launch -> main window,
# (nubo) command -> catalog window, launch -> first 30 thumbnails, launch -> whole first page,
# launch -> every thumbnail of the folder in the cache (left alone after the first page), and
# (nubo) page 5 then shown from the cache, from the keys to the page done; cold (cache emptied,
# page cache dropped when permitted) and from the cache; medians of RUNS runs, the programs
# interleaved so that the machine's load hits all alike. The machine's load is printed with
# every run.
#
# Usage: bench/catalog_first_page.sh BUILD_DIR [RUNS]
# Environment: PHOTOS (default ~/.cache/nubo-bench/photos1000; made once when missing),
#              NUBO_BEFORE (another nubo program, run as "nubo-before" beside the others),
#              BENCH_DISPLAY (default :77), PROGRAMS (default "nubo geeqie gthumb"),
#              WHOLE_TIMEOUT (seconds to wait for the whole folder, default 40).
#
# How the moments are seen from outside:
# - windows: xdotool finds a visible window of the process; the screen is polled (xwd when
#   installed, else import) and its changes timed;
# - thumbnails made: the number of files in the program's own thumbnail cache (a fresh HOME
#   per program, so nothing else writes there);
# - nubo also writes its own milestones (NUBO_TIMELINE) on stderr: the catalog command and
#   window, each thumbnail placed on the page, the page done, the rest of the folder done.
# Cold: first page = the moment the page's last thumbnail file appeared (peers) or the page was
# done (nubo); from the cache: the last change of the screen before it stayed still 2 s.
set -u
build=${1:?build folder}
runs=${2:-5}
nubo="$(cd "$build" && pwd)/src/app/nubo"
photos=${PHOTOS:-$HOME/.cache/nubo-bench/photos1000}
display=${BENCH_DISPLAY:-:77}
programs=${PROGRAMS:-nubo geeqie gthumb}
[ -n "${NUBO_BEFORE:-}" ] && programs="nubo-before $programs"
whole_timeout=${WHOLE_TIMEOUT:-40}
work=$(mktemp -d /tmp/catalog-bench.XXXXXX)
export DISPLAY=$display

now() { date +%s.%N; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "") print "-"; else printf "%.0f", (b - a) * 1000 }'; }

# --- the photos: 12 generated bases, each copied with a comment of its own, so every file is a
# distinct file on disk (the decoder reads every byte) -------------------------------------------
make_photos() {
    [ -f "$photos/.complete" ] && return
    mkdir -p "$photos" "$photos.base"
    local i=0 size
    for size in 1632x1224 1224x1632 2048x1536 2304x1728 2592x1944 1944x2592 3000x2000 3264x2448 \
        3648x2736 2736x3648 4000x3000 4256x2832; do
        i=$((i + 1))
        [ -f "$photos.base/b$i.jpg" ] || convert -seed $i -size 400x300 plasma:fractal -resize "$size!" \
            -attenuate 0.4 +noise Gaussian -quality 90 "$photos.base/b$i.jpg"
    done
    for n in $(seq 1 1000); do
        local b="$photos.base/b$(( (n - 1) % 12 + 1 )).jpg"
        # SOI, then a COM segment of 10 bytes holding the number, then the rest of the base.
        { head -c 2 "$b"; printf '\377\376\000\012%08d' "$n"; tail -c +3 "$b"; } > "$photos/p$(printf %04d "$n").jpg"
    done
    touch "$photos/.complete"
}

# --- the display -------------------------------------------------------------------------------
start_display() {
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    HOME=$work/openbox openbox >/dev/null 2>&1 &
    openbox_pid=$!
    sleep 1
}
stop_display() {
    [ -n "${openbox_pid:-}" ] && kill "$openbox_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
}
trap 'stop_display; rm -rf "$work"' EXIT

# The top 850 rows of the screen only: the peers' status bars (a progress bar that runs over the
# whole folder) lie below, the thumbnails above.
screen_sum() {
    if command -v xwd >/dev/null; then xwd -root -silent 2>/dev/null | head -c $((850 * 1280 * 4 + 4096)) | md5sum | cut -c1-12
    else import -window root -quiet -crop 1280x850+0+0 rgb:- 2>/dev/null | md5sum | cut -c1-12; fi
}

# Polls until the process has a visible window; prints the time.
wait_window() {
    local pid=$1 limit=$2 t0 w
    t0=$(now)
    while :; do
        w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
        [ -n "$w" ] && { now; return; }
        kill -0 "$pid" 2>/dev/null || return
        awk -v a="$t0" -v b="$(now)" -v l="$limit" 'BEGIN { exit !(b - a > l) }' && return
        sleep 0.02
    done
}

# Samples the screen and the number of cache files until `cachedir` holds `want` files or the
# limit passes (and at least `min` seconds); writes "time files screensum" lines.
sample() {
    local cachedir=$1 want=$2 limit=$3 min=$4 out=$5 t0 t n s last="" still=0
    t0=$(now)
    : > "$out"
    while :; do
        t=$(now)
        n=$(find "$cachedir" -type f \( -iname '*.jpg' -o -iname '*.png' -o -iname '*.jpeg' \) 2>/dev/null | wc -l)
        s=$(screen_sum)
        echo "$t $n $s" >> "$out"
        if [ "$s" = "$last" ]; then still=$(awk -v a="$still_since" -v b="$t" 'BEGIN { print b - a }'); else still_since=$t; still=0; fi
        last=$s
        local el
        el=$(awk -v a="$t0" -v b="$t" 'BEGIN { print b - a }')
        awk -v e="$el" -v m="$min" -v l="$limit" -v n="$n" -v w="$want" -v s="$still" \
            'BEGIN { exit !((e > m && (n >= w || e > l) && s >= 2) || e > l + 5) }' && break
        sleep 0.02
    done
}

# The first time at which the cache held at least k files.
nth_file() { awk -v k="$2" '$2 >= k { print $1; exit }' "$1"; }
# The last screen change before the screen stayed still (first page from the cache).
last_change() {
    awk -v from="$2" '$1 >= from { if ($3 != prev) t = $1; prev = $3 } END { print t }' "$1"
}

# Geeqie keeps its settings in a file it writes when it quits: made once per HOME, then set to
# its icon view with thumbnails, in a window as large as the others'.
geeqie_config() {
    local home=$1 rc="$1/.config/geeqie/geeqierc.xml" pid
    [ -f "$rc" ] && return
    mkdir -p "$work/empty"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache geeqie "$work/empty" >/dev/null 2>&1 &
    pid=$!
    wait_window "$pid" 20 >/dev/null
    sleep 1
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --pid "$pid" | head -1)" >/dev/null 2>&1
    xdotool key ctrl+q >/dev/null 2>&1
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null
    sed -i 's/file_view_type = "0"/file_view_type = "1"/; s/show_thumbnails = "false"/show_thumbnails = "true"/' "$rc"
}

# --- one run of one program --------------------------------------------------------------------
# Writes "program mode window catalog first30 page whole cmd->page page5" (ms after launch; catalog
# and cmd->page after the command; page5 after the keys that turn to page 5).
run_one() {
    local prog=$1 mode=$2 home="$work/home-$1" log="$work/$1-$2.log" samples="$work/$1-$2.samples"
    local cache pid t0 tw tc="" first30="" page="" whole="" catalog=""
    mkdir -p "$home"
    [ "$prog" = geeqie ] && geeqie_config "$home"
    case $prog in
    nubo*) cache="$home/nubo/cache" ;;
    *) cache="$home/.cache" ;;
    esac
    if [ "$mode" = cold ]; then
        rm -rf "$home/.cache" "$home/nubo/cache"
        sync
        (echo 3 > /proc/sys/vm/drop_caches) 2>/dev/null || dropped=no
    fi
    t0=$(now)
    case $prog in
    nubo*)
        local program=$nubo
        [ "$prog" = nubo-before ] && program=$NUBO_BEFORE
        NUBO_HOME="$home/nubo" NUBO_TIMELINE=1 HOME=$home "$program" "$photos" 2> "$log" &
        pid=$! ;;
    geeqie)
        HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache geeqie --geometry=1100x900+0+0 "$photos" >"$log" 2>&1 &
        pid=$! ;;
    gthumb)
        HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache gthumb "$photos" >"$log" 2>&1 &
        pid=$! ;;
    esac
    tw=$(wait_window "$pid" 20)
    if [ "$prog" != geeqie ] && [ "$prog" != gthumb ]; then
        # The main window's "一覧表示" (File menu, L) opens the catalog.
        for _ in $(seq 100); do grep -q main-window "$log" && break; sleep 0.05; done
        local w
        w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
        xdotool windowactivate --sync "$w" >/dev/null 2>&1
        xdotool key alt+f >/dev/null 2>&1; sleep 0.3
        xdotool key l >/dev/null 2>&1
    fi
    sample "$cache" 1000 "$whole_timeout" 3 "$samples"
    local page5=""
    if [ "$prog" != geeqie ] && [ "$prog" != gthumb ] && grep -q ' folder-cached' "$log"; then
        # Every thumbnail is in the cache: four pages on, and the time to that page done.
        local cw5 keys before
        cw5=$(xdotool search --onlyvisible --pid "$pid" --name '画像一覧' 2>/dev/null | head -1)
        before=$(grep -c ' page-filled' "$log")
        xdotool windowactivate --sync "$cw5" >/dev/null 2>&1
        keys=$(now)
        xdotool key --delay 20 Next Next Next Next >/dev/null 2>&1
        for _ in $(seq 200); do [ "$(grep -c ' page-filled' "$log")" -gt "$before" ] && break; sleep 0.05; done
        sleep 1 # the last of the four pages
        page5=$(awk -v k="$keys" '/ page-filled/ { t = $2 / 1000 } END { if (t > k) printf "%.0f", (t - k) * 1000 }' "$log")
    fi
    if [ "$prog" != geeqie ] && [ "$prog" != gthumb ]; then
        local cmd cw n
        cmd=$(awk '/ catalog-command/ { printf "%.3f\n", $2 / 1000; exit }' "$log")
        cw=$(awk '/ catalog-window/ { printf "%.3f\n", $2 / 1000; exit }' "$log")
        catalog=$(ms "$cmd" "$cw")
        first30=$(awk '/ thumbnail / && $4 >= 30 { printf "%.3f\n", $2 / 1000; exit }' "$log")
        n=$(awk '/ page-filled/ { print $4; exit }' "$log")
        page=$(awk '/ page-filled/ { printf "%.3f\n", $2 / 1000; exit }' "$log")
        [ -z "$first30" ] && [ -n "$n" ] && [ "$n" -lt 30 ] && first30=$page
        whole=$(awk '/ folder-cached/ { printf "%.3f\n", $2 / 1000; exit }' "$log")
        [ -z "$whole" ] && whole=$(nth_file "$samples" 1000)
        # Relative to launch; the catalog's page timed from the command as well.
        echo "$prog $mode $(ms "$t0" "$tw") $catalog $(ms "$t0" "$first30") $(ms "$t0" "$page") $(ms "$t0" "$whole") $(ms "$cmd" "$page") ${page5:--} ${n:-} load $(cut -d' ' -f1 /proc/loadavg)"
    else
        [ "$mode" = cold ] && first30=$(nth_file "$samples" 30)
        page=$(last_change "$samples" "$t0")
        whole=$(nth_file "$samples" 1000)
        echo "$prog $mode $(ms "$t0" "$tw") - $(ms "$t0" "$first30") $(ms "$t0" "$page") $(ms "$t0" "$whole") - - - load $(cut -d' ' -f1 /proc/loadavg)"
    fi
    import -window root "$work/$prog-$mode.png" 2>/dev/null
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    sleep 0.5
}

make_photos
start_display
echo "load before: $(uptime)"
results=$work/results
for r in $(seq 1 "$runs"); do
    for prog in $programs; do
        case $prog in nubo*) ;; *) command -v "$prog" >/dev/null || continue ;; esac
        run_one "$prog" cold | tee -a "$results"
        run_one "$prog" warm | tee -a "$results"
    done
done
echo "load after: $(uptime)"
[ "${dropped:-}" = no ] && echo "(page cache could not be dropped: cold means the thumbnail cache only)"
echo
echo "medians of $runs runs, ms after launch (catalog window and cmd->page: after nubo's command;"
echo "first30: nubo's 30th cell placed (or its whole page when smaller), the peers' 30th thumbnail file;"
echo "page: nubo's page done, the peers' last screen change above the status bars)"
printf '%-8s %-5s %8s %8s %8s %8s %8s %12s %8s\n' program mode window catalog first30 page whole cmd->page page5
for prog in $programs; do
    for mode in cold warm; do
        grep "^$prog $mode " "$results" >/dev/null 2>&1 || continue
        line="$prog $mode"
        for col in 3 4 5 6 7 8 9; do
            m=$(awk -v c=$col -v p="$prog" -v m="$mode" '$1 == p && $2 == m && $c != "" && $c != "-" { print $c }' "$results" \
                | sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
            line="$line $m"
        done
        printf '%-8s %-5s %8s %8s %8s %8s %8s %12s %8s\n' $line
    done
done
cp "$results" "${RESULTS_OUT:-/dev/null}" 2>/dev/null
[ -n "${SHOTS_OUT:-}" ] && mkdir -p "$SHOTS_OUT" && cp "$work"/*.png "$SHOTS_OUT"/ 2>/dev/null
exit 0

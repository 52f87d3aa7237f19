#!/bin/sh
# The painted battle in a window under a fresh Xvfb beside the same battle headless, in one run:
# bench_battle_frames pinned to one core and to two, then in a window and headless again on two
# cores, with the summary of frame rates and the window's rate over the headless one.
#
# Usage: bench/battle_frames_window.sh [bench program] [frames]
#   (build/release/bench/bench_battle_frames and 1200 frames by default)
#
# Without a direct rendering extension on the X server (Xvfb has none) the software Vulkan driver
# presents every frame as one 3.6 MB image request through the X socket. Xvfb grows its request
# buffer for each such request and shrinks it afterwards; with the C library's default allocation
# rules every growth is a fresh memory mapping, so the server faults in and drops 900 pages a
# frame and spends 30 to 50 ms of processor time on it, more than the whole frame's rendering.
# The server started here keeps such buffers in its heap instead (the C library's mapping
# threshold raised for it), as a display server on a real machine would never need to.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-"$root/build/release/bench/bench_battle_frames"}
frames=${2:-1200}
export MALLOC_MMAP_THRESHOLD_=33554432
export MALLOC_TRIM_THRESHOLD_=67108864
exec xvfb-run -a -s "-screen 0 1280x720x24" "$bench" "$frames"

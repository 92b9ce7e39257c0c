# Shared by the scripts: build folder and compiler cache settings.
RIDODA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$RIDODA_ROOT"
export CCACHE_NOHASHDIR=1
# The targets use precompiled headers; without this every file that includes one misses the cache.
export CCACHE_SLOPPINESS=pch_defines,time_macros
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# One build's objects take about 1 GB in the cache; with several build folders and the fuzz build
# the default 5 GB evicted what a fresh clone of the same commit would have found.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-15G}"
ridoda_build() {
  local dir="$1" type="$2"
  cmake -S "$RIDODA_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
  cmake --build "$dir"
}

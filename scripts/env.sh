# Shared by the scripts: build folder and compiler cache settings.
RIDODA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$RIDODA_ROOT"
export CCACHE_NOHASHDIR=1
# The targets use precompiled headers; without this every file that includes one misses the cache.
export CCACHE_SLOPPINESS=pch_defines,time_macros
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
ridoda_build() {
  local dir="$1" type="$2"
  cmake -S "$RIDODA_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
  cmake --build "$dir"
}

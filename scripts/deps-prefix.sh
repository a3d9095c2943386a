# Sourced by build-deps.sh and build-bench-deps.sh: the compile flags of the libraries the project builds
# itself (cmake/deps-cflags.txt) and the cache folder they go to. The folder's name carries a digest of
# the flags (cmake/Deps.cmake computes the same), so changing them builds anew beside the old folder
# instead of reusing libraries built otherwise.
#   nudge_deps_prefix ARCH    prints the folder
nudge_deps_cflags() {
  tr -s ' \n' ' ' <"$(dirname "${BASH_SOURCE[0]}")/../cmake/deps-cflags.txt" | sed 's/ *$//'
}
nudge_deps_prefix() {
  local cache=${NUDGE_DEPS_CACHE:-$HOME/.cache/nudgebox/deps}
  local key
  key=$(printf '%s' "$(nudge_deps_cflags)" | md5sum | cut -c1-8)
  echo "$cache/$1-w64-mingw32-$key"
}

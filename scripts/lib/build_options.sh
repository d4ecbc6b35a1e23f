# shellcheck shell=bash
# Sourced by the scripts: the build settings they read from the environment.
#
#   IKDEMO_CMAKE_ARGS  extra CMake arguments, separated by white space (no quoting inside)
#
# Build folders (IKDEMO_BUILD_DIR and the like) may be relative to the repository or absolute.

# shellcheck disable=SC2034 # read by the scripts that source this
read -r -a cmake_args <<<"${IKDEMO_CMAKE_ARGS:-}"

# Prints the folder $1 as an absolute path; a relative one is taken from the current folder.
absolute_dir() {
  if [[ "$1" == /* ]]; then
    printf '%s\n' "$1"
  else
    printf '%s\n' "$PWD/$1"
  fi
}

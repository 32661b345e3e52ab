# Shared by the CI steps after the main suite (sourced, not run). TARNIX_CI_DEADLINE (seconds
# since the epoch, set by .ci/run) is when CI's time ends; without it nothing is limited.
#   seconds_left          seconds until the deadline (a day when none is set)
#   build_in_time <build folder> <seconds to keep> <target>
#                         builds the target if it can be done while more than the kept seconds
#                         remain; fails when it could not (the build is stopped, what it
#                         compiled stays in the compiler cache for the next run)
seconds_left() {
  if [ -z "${TARNIX_CI_DEADLINE:-}" ]; then
    echo 86400
  else
    echo $((TARNIX_CI_DEADLINE - $(date +%s)))
  fi
}

build_in_time() {
  local build="$1" keep="$2" target="$3"
  local left=$(($(seconds_left) - keep))
  if [ "$left" -le 0 ]; then
    return 1
  fi
  timeout --signal=INT --kill-after=30 "$left" \
    cmake --build "$build" --parallel "${jobs:-$(nproc)}" --target "$target"
}

# Sourced by the test scripts (bash): within SECONDS COMMAND [ARGUMENT]... runs COMMAND
# under coreutils' timeout and gives its exit status. A command still running after
# SECONDS is sent SIGTERM, and SIGKILL five seconds later, together with the processes it
# started in its process group (an emulator's, a browser's); the command is then named on
# standard error. A hang thus fails its test well within ctest's time limit, and says
# which command hung.
within() {
  local limit=$1 status=0
  shift
  timeout --kill-after=5 "$limit" "$@" || status=$?
  case $status in
    124) echo "timed out after $limit s: $*" >&2 ;;
    137) echo "timed out after $limit s, and killed: $*" >&2 ;;
  esac
  return "$status"
}

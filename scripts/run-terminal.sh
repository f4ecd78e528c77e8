#!/usr/bin/env bash
# Runs the serial terminal against a peer on a pseudo-terminal:
#   scripts/run-terminal.sh [--shell] [--screenshot FILE] [--monochrome]
#   - installs what is missing and builds the terminal and the simulator
#     only, quietly (scripts/setup.sh debug TARGET...);
#   - without --shell, starts the modem simulator with a per-character echo
#     (as a modem echoes typing) and opens its AT port;
#   - with --shell, runs a shell on a pseudo-terminal through socat
#     (LANG=C, TERM=vt100) and opens the other end;
#   - runs serivue --port PATH under X11; without a display under Xvfb for
#     SERIVUE_HEADLESS_SECONDS (default 10), keeping a screenshot;
#   - --screenshot FILE saves the window as PNG two seconds after start.
# The settings live in build/debug/run-terminal/config (XDG_CONFIG_HOME).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
shell=0
args=()
while (($#)); do
  case "$1" in
    --shell) shell=1 ;;
    --screenshot) args+=(--screenshot "$(realpath -m "$2")"); shift ;;
    --monochrome) args+=(--monochrome) ;;
    *) echo "usage: $0 [--shell] [--screenshot FILE] [--monochrome]" >&2; exit 2 ;;
  esac
  shift
done
"$here/scripts/setup.sh" debug serivue modem-sim

build="$here/build/debug"
run="$build/run-terminal"
mkdir -p "$run/config" "$run/sim-devices"
export XDG_CONFIG_HOME="$run/config"
export GDK_BACKEND=x11

peer_pid=""
stop_peer() {
  if [[ -n "$peer_pid" ]]; then
    kill "$peer_pid" 2>/dev/null || true
    wait "$peer_pid" 2>/dev/null || true
    peer_pid=""
  fi
}
trap stop_peer EXIT

if ((shell)); then
  port="$run/shell-pty"
  rm -f "$port"
  socat "pty,raw,echo=0,link=$port" \
    "exec:/bin/bash -i,pty,stderr,setsid,sigint,sane,ctty" &
  peer_pid=$!
  export LANG=C TERM=vt100
  for _ in $(seq 50); do [[ -e "$port" ]] && break; sleep 0.1; done
else
  DASHBOARD_SIM_DEVICES="$run/sim-devices" "$build/tools/modem-sim/modem-sim" --char-echo >"$run/sim.out" &
  peer_pid=$!
  for _ in $(seq 50); do grep -q '^at=' "$run/sim.out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/^at=//p' "$run/sim.out")
fi
[[ -e "$port" ]] || { echo "run: the peer's pseudo-terminal did not appear" >&2; exit 1; }
echo "run: peer on $port"

terminal="$build/bin/serivue"
if [[ -n "${DISPLAY:-}" ]]; then
  set +e
  "$terminal" --port "$port" "${args[@]}"
  rc=$?
  set -e
else
  echo "run: no display, running under Xvfb (screenshot: $run/screen.png)"
  set +e
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$@" & pid=$!
    for ((t = 0; t < ${SERIVUE_HEADLESS_SECONDS:-10} * 2; ++t)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.5
    done
    import -window root "'"$run"'/screen.png" 2>/dev/null
    kill "$pid" 2>/dev/null
    wait "$pid"
  ' run-terminal "$terminal" --port "$port" "${args[@]}"
  rc=$?
  set -e
fi
echo "run: serivue ended with exit code $rc"
exit "$rc"

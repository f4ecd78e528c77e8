#!/usr/bin/env bash
# Runs the dashboard against the simulated modem:
#   - installs what is missing and builds the dashboard and the simulator
#     only, quietly (scripts/setup.sh debug TARGET...);
#   - makes the run folder build/debug/run (settings, data files, the
#     language packs linked in) and points the dashboard at it;
#   - starts the modem simulator in the background when it is built; it
#     registers itself in the folder of simulated devices;
#   - runs the dashboard under X11; without a display it runs under Xvfb,
#     saves the main window's picture (--screenshot) in the run folder once
#     the operator shows and closes; a message box still open after
#     DASHBOARD_HEADLESS_SECONDS (default 30) is answered with Return;
#   - stops the simulator afterwards.
# With --screenshots DIR the simulator's storages get a few messages, the
# network delivers a few more to the computer's inbox, and the dashboard
# saves the pictures of its windows' scenes in DIR (--screenshots), then
# closes.
# The dashboard's exit code is the script's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
shots=""
while (($#)); do
  case "$1" in
    --screenshots) shots=$(realpath -m "$2"); shift ;;
    *) echo "usage: $0 [--screenshots DIR]" >&2; exit 2 ;;
  esac
  shift
done
"$here/scripts/setup.sh" debug orvo-talvex-nimb modem-sim lang_packs skin_files wav_files

build="$here/build/debug"
run="$build/run"
mkdir -p "$run/sim-devices"
ln -sfn "$build/bin/lang" "$run/lang"
ln -sfn "$build/bin/wav" "$run/wav"
export DASHBOARD_APP_DIR="$run"
export DASHBOARD_SIM_DEVICES="$run/sim-devices"
export GDK_BACKEND=x11

sim="$build/tools/modem-sim/modem-sim"
sim_pid=""
stop_sim() {
  if [[ -n "$sim_pid" ]]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=""
  fi
}
trap stop_sim EXIT
if [[ -x "$sim" ]]; then
  # A few phonebook entries in the device memory and on the SIM, some of
  # them in scripts other than Latin.
  "$sim" --qmi --diagnostics-ids \
    --pb-entry "ME,1,+8613800138000,张伟" \
    --pb-entry "ME,2,+74951234567,Иван Петров" \
    --pb-entry "ME,4,5550004,Ann Lee" \
    --pb-entry "SM,1,5550101,Mailbox" \
    --pb-entry "SM,3,+4930123456,Jürgen" \
    --control "$run/sim-control" &
  sim_pid=$!
  echo "run: modem simulator started (pid $sim_pid)"
  sleep 1
else
  echo "run: no modem simulator built ($sim); the dashboard will find no modem"
fi

# A command on the simulator's control socket.
sim_say() { [[ -S "$run/sim-control" ]] && printf '%s\n' "$1" | timeout 5 socat - "UNIX-CONNECT:$run/sim-control" >/dev/null; }

dashboard="$build/bin/orvo-talvex-nimb"
if [[ -n "$shots" ]]; then
  mkdir -p "$shots"
  sim_say "sms store ME 0 0 +8613800138000 Meeting moved to 3 pm" || true
  sim_say "sms store ME 1 1 5550004 Thanks, see you there" || true
  sim_say "sms store SM 0 1 +4930123456 Grüße aus Berlin" || true
  (
    sleep 6
    sim_say "sms deliver CMT 0 +74951234567 - The parcel has arrived." || true
    sim_say "sms deliver CMT 2 5550101 - Call me back, please" || true
  ) &
  set +e
  if [[ -n "${DISPLAY:-}" ]]; then
    "$dashboard" --screenshots "$shots"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" timeout 180 "$dashboard" --screenshots "$shots"
  fi
  rc=$?
  set -e
  echo "run: pictures in $shots: $(cd "$shots" && ls *.png 2>/dev/null | tr '\n' ' ')"
  exit "$rc"
fi
if [[ -n "${DISPLAY:-}" ]]; then
  set +e
  "$dashboard"
  rc=$?
  set -e
else
  echo "run: no display, running under Xvfb (pictures: $run/window.png, $run/screen.png)"
  set +e
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    # A system tray for the tray icon, when one is installed.
    command -v trayer >/dev/null && { timeout 120 trayer --expand false & }
    "$1" --screenshot "$2/window.png" & pid=$!
    limit=${DASHBOARD_HEADLESS_SECONDS:-30}
    for ((t = 0; t < limit * 2; ++t)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.5
      (( t % 4 == 3 )) && import -window root "$2/screen.png" 2>/dev/null
    done
    presses=0
    while kill -0 "$pid" 2>/dev/null; do
      import -window root "$2/screen.png" 2>/dev/null
      if command -v xdotool >/dev/null && (( presses++ < 5 )); then
        echo "run: answering the open message box"
        xdotool key Return
        sleep 2
      else
        echo "run: stopping the dashboard"
        kill "$pid"
        sleep 1
      fi
    done
    wait "$pid"; rc=$?
    [[ -e "$2/window.png" ]] && echo "run: the main window: $2/window.png"
    exit "$rc"
  ' run-dashboard "$dashboard" "$run"
  rc=$?
  set -e
fi
echo "run: dashboard ended with exit code $rc"
exit "$rc"

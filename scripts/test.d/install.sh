#!/usr/bin/env bash
# The suite as a user installs it:
#   - makes the Debian packages (scripts/package.sh: a release build of the
#     shipped programs only, through ccache);
#   - validates the desktop entries (desktop-file-validate) and the AppStream
#     metainfo (appstreamcli validate), and runs lintian (no errors allowed;
#     the warnings left are explained in the README);
#   - unpacks the packages into a scratch root (dpkg-deb -x) and runs the
#     installed dashboard from there, with HOME and the XDG folders in a
#     scratch folder and the simulated modem as its modem, until its main
#     window shows the operator (--screenshot saves its picture then);
#   - checks where the files went: the settings' folder in the configuration
#     folder, the stores in the data folder, the installer key for the switcher, and
#     nothing written into the installed tree.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/install-stage-XXXXXX)
sim_pid=""
cleanup() {
  if [[ -n "$sim_pid" ]]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install: $*" >&2; exit 1; }

"$here/scripts/package.sh" "$work/debs" >/dev/null
runtime=$(ls "$work"/debs/mobile-broadband-suite_*.deb)
dev=$(ls "$work"/debs/libfetchwell-dev_*.deb)
echo "install: packages $(basename "$runtime") $(basename "$dev")"

root="$work/root"
for deb in "$runtime" "$dev"; do dpkg-deb -x "$deb" "$root"; done
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
  { appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml; fail "metainfo not valid"; }
lintian_out="$work/lintian.txt"
lintian --fail-on error --no-tag-display-limit "$runtime" "$dev" >"$lintian_out" 2>&1 ||
  { cat "$lintian_out"; fail "lintian found errors"; }
grep -E '^[WE]: ' "$lintian_out" | sed 's/^/install: lintian /' || true

# The run: a scratch home, the simulator registered inside it.
home="$work/home"
mkdir -p "$home/runtime" "$home/tmp" "$work/sim" "$work/shots"
chmod 700 "$home/runtime"
before="$work/tree-before.txt"
(cd "$root" && find . -printf '%p %s %T@ %m\n' | sort) >"$before"

"$here/scripts/setup.sh" asan modem-sim >/dev/null
sim="$here/build/asan/tools/modem-sim/modem-sim"
DASHBOARD_SIM_DEVICES="$work/sim" "$sim" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do grep -q '^at=' "$work/sim.out" 2>/dev/null && break; sleep 0.1; done
grep -q '^at=' "$work/sim.out" || { cat "$work/sim.err"; fail "the simulator did not start"; }

libdir=$(dirname "$(find "$root/usr/lib" -name 'libfetchwell.so.1' | head -n 1)")
# The dashboard saves its picture once the main window shows the operator.
# A run that does not end by itself within a while after that is stopped
# (the picture is what this stage looks for).
env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 \
  XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
  XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
  DASHBOARD_SIM_DEVICES="$work/sim" LD_LIBRARY_PATH="$libdir" \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" --screenshot "$2" & pid=$!
    for ((t = 0; t < 480; ++t)); do
      [[ -s "$2" ]] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.5
    done
    for ((t = 0; t < 40; ++t)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    if kill -0 "$pid" 2>/dev/null; then echo "install: the dashboard is still open; stopping it"; kill "$pid"; fi
    wait "$pid"
  ' install-run "$root/usr/bin/orvo-talvex-nimb" "$work/shots/main.png" >"$work/dashboard.out" 2>&1 || true
[[ -s "$work/shots/main.png" ]] || { cat "$work/dashboard.out"; fail "no picture of the main window (the operator never showed)"; }
grep '^install:' "$work/dashboard.out" || true
if [[ -n "${DASH_INSTALL_SHOT:-}" ]]; then cp "$work/shots/main.png" "$DASH_INSTALL_SHOT"; fi

# Where the files went.
after="$work/tree-after.txt"
(cd "$root" && find . -printf '%p %s %T@ %m\n' | sort) >"$after"
diff "$before" "$after" >/dev/null || { diff "$before" "$after" || true; fail "the run wrote into the installed tree"; }
# The settings are written only once changed; their folder is made at start.
[[ -d "$home/.config/orvo-talvex-nimb" ]] || fail "no settings folder in the configuration folder"
data="$home/.local/share/orvo-talvex-nimb"
[[ ! -e "$data/HSDPA.ini" ]] || fail "the settings went to the data folder"
for store in SmsData.dat SmsTemplateData.dat; do
  [[ -e "$data/$store" ]] || fail "no $store in the data folder"
done
key="$home/.config/HSDPA/USB Modem.conf"
grep -qx "Default=$root/usr/bin/orvo-talvex-nimb" "$key" || fail "the installer key does not name the installed dashboard"
grep -qx "Path=$root/usr/bin" "$key" || fail "the installer key has no install folder"
unexpected=$(cd "$home" && find . -mindepth 1 \
  -not -path './.config' -not -path './.config/*' -not -path './.local' -not -path './.local/share' \
  -not -path './.local/share/*' -not -path './.local/state' -not -path './.local/state/*' \
  -not -path './.cache' -not -path './.cache/*' -not -path './runtime' -not -path './runtime/*' \
  -not -path './tmp' -not -path './tmp/*')
[[ -z "$unexpected" ]] || fail "files outside the XDG folders: $unexpected"
echo "install: the installed dashboard ran from $root and wrote only in its XDG folders"

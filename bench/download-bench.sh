#!/usr/bin/env bash
# Download benchmark (run by hand, not by CI): serves a 200 MiB file from an
# nginx on 127.0.0.1 and times our fetch tool with 10 connections against
# axel -n 10 and aria2c -x 10 -s 10 -k 1M, unthrottled and with a
# per-connection limit_rate of 20 MB/s. Prints the median wall time, the
# ratio to the best peer and the median peak memory (max RSS) of each.
#
#   bench/download-bench.sh [RUNS (default 5)] [SIZE_MIB (default 200)]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
size_mib=${2:-200}

for tool in /usr/sbin/nginx axel aria2c /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/packages/download.txt)" >&2; exit 2; }
done

build="$here/build/bench-download"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDASH_TESTS=OFF >/dev/null
cmake --build "$build" -j "${DASH_JOBS:-4}" --target fetch >/dev/null
fetch="$build/tools/fetch/fetch"

work=$(mktemp -d /tmp/download-bench-XXXXXX)
nginx_pid=""
cleanup() {
  [[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

chmod 755 "$work"  # nginx workers may run as another user
mkdir -p "$work/www/limited" "$work/logs" "$work/out"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$work/www/file.bin"
chmod 644 "$work/www/file.bin"
ln "$work/www/file.bin" "$work/www/limited/file.bin"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$work/nginx.conf" <<CONF
daemon off;
worker_processes 4;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/tmp_body;
  proxy_temp_path $work/tmp_proxy;
  fastcgi_temp_path $work/tmp_fastcgi;
  uwsgi_temp_path $work/tmp_uwsgi;
  scgi_temp_path $work/tmp_scgi;
  default_type application/octet-stream;
  sendfile on;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
    location /limited/ { limit_rate 20m; }
  }
}
CONF
/usr/sbin/nginx -e "$work/logs/error.log" -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.05
done

# run_one NAME URL -> "seconds kilobytes" (the output is checked byte for byte)
run_one() {
  local name=$1 url=$2 out="$work/out/file.bin"
  rm -f "$work/out/"*
  local cmd
  case "$name" in
    fetch) cmd=("$fetch" -q "$url" "$out" 10) ;;
    axel)  cmd=(axel -q -n 10 -o "$out" "$url") ;;
    aria2c) cmd=(aria2c -q -x 10 -s 10 -k 1M --allow-overwrite=true --auto-file-renaming=false -d "$work/out" -o file.bin "$url") ;;
  esac
  sync
  if ! timeout 600 /usr/bin/time -f "%e %M" -o "$work/time.txt" "${cmd[@]}" >/dev/null 2>"$work/err.txt"; then
    echo "bench: $name failed: $(tail -3 "$work/err.txt")" >&2
    tail -5 "$work/logs/error.log" >&2
    exit 1
  fi
  cmp -s "$out" "$work/www/file.bin" || { echo "bench: $name wrote a different file" >&2; exit 1; }
  tail -1 "$work/time.txt"
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

echo "Download of ${size_mib} MiB from nginx on 127.0.0.1, $runs runs each, medians"
echo "$(nproc) cores; $(uname -r); fetch: 10 connections, 122880-byte ranges"
for scenario in unthrottled limited; do
  url="http://127.0.0.1:$port/file.bin"
  [[ $scenario == limited ]] && url="http://127.0.0.1:$port/limited/file.bin"
  declare -A secs=() mem=()
  for tool in fetch axel aria2c; do
    : > "$work/$tool.times"
    for _ in $(seq "$runs"); do run_one "$tool" "$url" >> "$work/$tool.times"; done
    secs[$tool]=$(awk '{print $1}' "$work/$tool.times" | median)
    mem[$tool]=$(awk '{print $2}' "$work/$tool.times" | median)
  done
  best=$(printf '%s\n' "${secs[axel]}" "${secs[aria2c]}" | sort -g | head -1)
  echo
  if [[ $scenario == limited ]]; then echo "### limit_rate 20 MB/s per connection"; else echo "### unthrottled"; fi
  printf '| %-7s | %9s | %14s | %15s |\n' tool "median s" "ratio to best" "peak RSS MiB"
  printf '|---------|-----------|----------------|-----------------|\n'
  for tool in fetch axel aria2c; do
    ratio=$(awk -v a="${secs[$tool]}" -v b="$best" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}')
    rss=$(awk -v k="${mem[$tool]}" 'BEGIN {printf "%.1f", k / 1024}')
    printf '| %-7s | %9s | %14s | %15s |\n' "$tool" "${secs[$tool]}" "$ratio" "$rss"
  done
  unset secs mem
done

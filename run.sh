#!/usr/bin/env bash
# Installs what the build needs, builds the reader, starts the local demo store (teststore) and
# runs the reader against it. Without a display, both run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"

if [[ "${1:-}" != "--run-only" ]]; then
  bash scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBY_BUILD_TESTS=OFF -DQUILLBY_BUILD_BENCH=OFF
  cmake --build build -j "$(nproc)"
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display: running the store and the reader under Xvfb."
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --run-only
  fi
fi

STORE_DATA="$PWD/build/teststore-data"
mkdir -p "$STORE_DATA"
READY="$STORE_DATA/ready.txt"
rm -f "$READY"
./build/bin/teststore --data "$STORE_DATA" --catalogue demo > "$READY" &
STORE_PID=$!
trap 'kill "$STORE_PID" 2>/dev/null || true; wait "$STORE_PID" 2>/dev/null || true' EXIT

for _ in $(seq 1 300); do
  grep -q '^ready ' "$READY" 2>/dev/null && break
  kill -0 "$STORE_PID" 2>/dev/null || { echo "The teststore did not start." >&2; exit 1; }
  sleep 0.1
done
grep -q '^ready ' "$READY" || { echo "The teststore did not get ready." >&2; exit 1; }

line=$(grep '^ready ' "$READY")
value() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$line"; }
http_host=$(value http); http_host=${http_host#http://}
https_host=$(value https); https_host=${https_host#https://}
ca=$(value ca)

DEPLOYMENT="$STORE_DATA/deployment.conf"
cat > "$DEPLOYMENT" <<CONF
store_api_host = $https_host
store_api_http_host = $http_host
store_web_host = $https_host
partner_host = $https_host
download_host = $https_host
signin_host = localhost:${https_host##*:}
signin_app_id = quillby-demo
signin_app_secret = quillby-demo-secret
ca_bundle = $ca
verify_code_word = QuillbyDemo
CONF
export QUILLBY_DEPLOYMENT="$DEPLOYMENT"
# The embedded browser's sandbox refuses to start for root (as on a fresh machine set up as root).
if [[ "$(id -u)" == 0 ]]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

echo "Local demo store at https://$https_host"
echo "Demo account:  user name: $(value user)   password: $(value password)"
./build/program/nuv

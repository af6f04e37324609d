#!/usr/bin/env bash
# Installs what is missing, builds the tool, makes a demo program folder with
# a seeded server for this computer and starts the tool at its login window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVALIS_BUILD_DIR:-$root/build}
# Every processor by default; CORVALIS_JOBS=2 keeps to two.
jobs=${CORVALIS_JOBS:-$(nproc)}
demo=${CORVALIS_DEMO_DIR:-$root/demo}
today=$(date +%F)
server=$(hostname | tr '[:lower:]' '[:upper:]')
sa_password='Demo#Sa26'

bash "$root/scripts/install-deps.sh" --demo
# Configured exactly as the test command configures it, so that either
# command can follow the other on the same build folder.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$build" -j "$jobs" --target corvalis corvalis-admin corvalis-seed

admin="$build/tools/corvalis-admin"
seed="$build/tools/corvalis-seed"

if [[ ! -f "$demo/pcode.sqlite" ]]; then
  mkdir -p "$demo"
  "$admin" create-local-store --program-folder "$demo"
  # The password goes in on standard input, so the process list never shows it.
  printf '%s\n' "$sa_password" | "$seed" --program-folder "$demo" --server "$server" \
    --date "$today" --demo --workbook "$demo/account_mapping.xls" --with-nic-data \
    --web-site-exports "$demo"
  printf '%s\n' "$sa_password" | "$admin" store-server-settings --program-folder "$demo" --server "$server"
  cat > "$demo/IMT.sh" <<'PRINT'
#!/bin/sh
# The site's print script: prints the print copy of a report.
if command -v lp >/dev/null 2>&1; then exec lp sb.txt; fi
echo "No printer here: the report to print is $(pwd)/sb.txt" >&2
PRINT
  # The tool runs no print script that users other than its owner may change.
  chmod 755 "$demo/IMT.sh"
fi
# Meridal's working day must be today, or the tool refuses to start.
"$admin" set-working-day --program-folder "$demo" --server "$server" --date "$today"
cp "$build/corvalis" "$demo/corvalis"
# The tool refuses to start unless the short date reads dd/MM/yyyy, as on the
# office's desktops; LC_ALL would override the date format, so it goes.
cat > "$demo/corvalis.sh" <<'START'
#!/bin/sh
unset LC_ALL
LC_TIME=en_GB.UTF-8 exec "$(dirname "$0")/corvalis" "$@"
START
chmod +x "$demo/corvalis.sh"

echo "Demo program folder: $demo (server $server, sa password $sa_password)"
echo "Log in as ANITA with the password demo1234."
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "There is no display here. Start the tool"
  echo "  in a window a VNC viewer shows (connect it to port 5900 of this machine):"
  echo "    QT_QPA_PLATFORM=vnc $demo/corvalis.sh"
  echo "  or under a virtual display that nobody sees (it runs until it is ended):"
  echo "    xvfb-run -a $demo/corvalis.sh"
  exit 0
fi
exec "$demo/corvalis.sh"

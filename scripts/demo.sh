#!/usr/bin/env bash
# Installs what is missing, builds the tool, makes a demo program folder with
# a seeded server for this computer and starts the tool at its login window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVALIS_BUILD_DIR:-$root/build}
demo=${CORVALIS_DEMO_DIR:-$root/demo}
today=$(date +%F)
server=$(hostname | tr '[:lower:]' '[:upper:]')
sa_password='Demo#Sa26'

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build "$build" -j "$(nproc)" --target corvalis corvalis-admin corvalis-seed

admin="$build/tools/corvalis-admin"
seed="$build/tools/corvalis-seed"

if [[ ! -f "$demo/pcode.sqlite" ]]; then
  mkdir -p "$demo"
  "$admin" create-local-store --program-folder "$demo"
  "$seed" --program-folder "$demo" --server "$server" --sa-password "$sa_password" \
    --date "$today" --payments 3000 --workbook "$demo/account_mapping.xls"
  "$admin" store-server-settings --program-folder "$demo" --server "$server" --sa-password "$sa_password"
  cat > "$demo/IMT.sh" <<'PRINT'
#!/bin/sh
# The site's print script: prints the print copy of a report.
if command -v lp >/dev/null 2>&1; then exec lp sb.txt; fi
echo "No printer here: the report to print is $(pwd)/sb.txt" >&2
PRINT
fi
# Meridal's working day must be today, or the tool refuses to start.
"$admin" set-working-day --program-folder "$demo" --server "$server" --date "$today"
cp "$build/corvalis" "$demo/corvalis"

echo "Demo program folder: $demo (server $server)"
echo "Log in as ANITA with the password demo1234."
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && "${QT_QPA_PLATFORM:-}" != offscreen ]]; then
  echo "There is no display here. Run it on a desktop, under a virtual one"
  echo "  (xvfb-run $demo/corvalis), or offscreen: QT_QPA_PLATFORM=offscreen $demo/corvalis"
  exit 0
fi
# The tool needs the dd/MM/yyyy short date of the office's desktops.
LC_TIME=en_GB.UTF-8 exec "$demo/corvalis"

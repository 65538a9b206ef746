#!/usr/bin/env bash
# The area include check passes the tree as it stands and fails on an include planted into
# another area's insides, from an area and from a shared room, and on a port header including
# anything but port headers, core and the shared rooms (its own area's widgets above all), naming
# the file and the line.
set -euo pipefail
checkout=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$checkout/scripts/check-area-includes.py" "$work/scripts/"
cp -r "$checkout/app" "$work/app"
python3 "$work/scripts/check-area-includes.py" "$work"

plant() {  # plant <file> <include>: the check must fail and name the file
  local file=$1 header=$2
  cp -r "$checkout/app/." "$work/app/"
  printf '#include "%s"\n' "$header" >> "$work/$file"
  if output=$(python3 "$work/scripts/check-area-includes.py" "$work"); then
    echo "not refused: $file including $header"; exit 1
  fi
  grep -qF "$file" <<<"$output" || { echo "the report does not name $file: $output"; exit 1; }
}
plant app/reading/epub/EpubScreenOpening.cpp app/transfers/BookDownloads.h
plant app/state/MainWindowState.h app/shelf/ShelfSort.h
plant app/widgets/Text.h app/shelf/ShelfPorts.h
plant app/shelf/ShelfPorts.h app/shelf/ShelfScreen.h
plant app/reading/epub/EpubPorts.h app/reading/pdf/PdfScreen.h
plant app/reading/ReadingPorts.h engines/bookview/GLBookRenderer.h
# A port header of another area is fine from an area, and from a port header with a shared room
# and core.
cp -r "$checkout/app/." "$work/app/"
printf '#include "app/shelf/ShelfPorts.h"\n' >> "$work/app/transfers/TransferArea.cpp"
printf '#include "%s"\n' app/shelf/ShelfPorts.h app/tasks/HandOver.h core/ws/CancelToken.h >> "$work/app/sync/SyncPorts.h"
python3 "$work/scripts/check-area-includes.py" "$work"
echo "area include check: planted includes refused"

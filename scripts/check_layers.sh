#!/usr/bin/env bash
# The layers' include rules, checked over the tracked sources. The build holds
# them too (each library's include root has only the folders it may use, see
# brimora_layer in CMakeLists.txt); this check names the offending line, and
# also catches an include that climbs out of its folder with "../".
#   platform/base  C++ only
#   platform/qt    platform/base, Qt
#   core           platform/base
#   patterns       core, platform/base
#   render         core, platform/base
#   game           core, patterns, render, platform/base, platform/qt, Qt
#   app            everything; its command line (app/command_line.*) only
#                  core, patterns and platform/base
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# check FOLDER PATTERN...: no file of FOLDER includes a header matching a PATTERN.
check() {
  local folder=$1
  shift
  local found
  for pattern in "$@"; do
    if found=$(git ls-files "$folder" | grep -E '\.(cpp|h)$' | xargs -r grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" --); then
      echo "$found" | sed "s|\$|   <- $folder may not include $pattern|"
      status=1
    fi
  done
}

qt='Q[A-Za-z]+|Qt[A-Za-z]*/'
check platform/base "$qt" 'platform/qt/' 'core/' 'patterns/' 'render/' 'game/' 'app/'
check platform/qt 'core/' 'patterns/' 'render/' 'game/' 'app/'
check core "$qt" 'platform/qt/' 'patterns/' 'render/' 'game/' 'app/'
check patterns "$qt" 'platform/qt/' 'render/' 'game/' 'app/'
check render "$qt" 'platform/qt/' 'patterns/' 'game/' 'app/'
check game 'app/'
for file in app/command_line.h app/command_line.cpp; do
  check "$file" "$qt" 'platform/qt/' 'render/' 'game/'
done
for folder in platform/base platform/qt core patterns render game app; do
  check "$folder" '[^">]*\.\./'
done
exit $status

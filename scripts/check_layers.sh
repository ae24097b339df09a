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
      while IFS= read -r line; do
        echo "$line   <- $folder may not include $pattern"
      done <<<"$found"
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
# The Qt-free part of game/ (brimora_game_model), as game/CMakeLists.txt lists it.
for file in $(sed -n '/^set(game_model_names/,/)/p' game/CMakeLists.txt | tr -s ' ()' '\n' |
  grep -E '\.(cpp|h)$'); do
  check "game/$file" "$qt" 'platform/qt/' 'game/child_view\.h' 'game/view_canvas\.h' \
    'game/view_host\.h' 'game/view_timers\.h' 'game/view_selection\.h' 'game/field_commands\.h' \
    'game/options_dlg\.h' 'game/services\.h' 'game/pattern_commands\.h'
done
for file in app/command_line.h app/command_line.cpp; do
  check "$file" "$qt" 'platform/qt/' 'render/' 'game/'
done
for folder in platform/base platform/qt core patterns render game app; do
  check "$folder" '[^">]*\.\./'
done
exit $status

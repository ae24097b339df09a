#!/usr/bin/env bash
# The layers' include rules, checked over the tracked sources. The build keeps
# Qt off the include path of the lower layers; this keeps them from reaching a
# higher layer's header through the shared include root.
#   platform/base  C++ only
#   core           platform/base
#   patterns       core, platform/base
#   render         core, platform/base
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
check core "$qt" 'platform/qt/' 'patterns/' 'render/' 'game/' 'app/'
check patterns "$qt" 'platform/qt/' 'render/' 'game/' 'app/'
check render "$qt" 'platform/qt/' 'patterns/' 'game/' 'app/'
exit $status

#!/usr/bin/env bash
# Test of the layers (scripts/check-layers.sh): the source tree passes; a
# small tree with every kind of include the layers allow passes, and fails
# with one include against the layers added, named with its file and line,
# for each rule, and with a circle of includes in the core. Copies of the
# source tree fail with the includes that only resolving them shows: a Qt
# header in lower case, a path through "..", a circle by names beside the
# file.
#
# Usage: test-check-layers.sh QTCORE_INCLUDE_DIR
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
QTCORE="${1:?usage: test-check-layers.sh QTCORE_INCLUDE_DIR}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
source "$ROOT/scripts/expect-helper.sh"
check() { bash "$ROOT/scripts/check-layers.sh" "$1" "$QTCORE"; }  # check TREE

# The fixture: a few files per layer, each with includes its layer allows,
# and the headers they include.
fixture() {  # fixture TREE
  local tree="$1"
  mkdir -p "$tree/numlib/include/SumtrixLib" "$tree/numlib/src" "$tree/app/core" \
           "$tree/app/platform" "$tree/app/charts" "$tree/app/ui"
  printf '#pragma once\n#include <vector>\n#include "Runtime.hpp"\n' \
    > "$tree/numlib/include/SumtrixLib/Sumtrix.hpp"
  printf '#pragma once\n#include <stdexcept>\n' > "$tree/numlib/include/SumtrixLib/Runtime.hpp"
  printf '#pragma once\n#include <cmath>\n' > "$tree/numlib/src/beta_detail.hpp"
  printf '#include "SumtrixLib/Sumtrix.hpp"\n#include <algorithm>\n' > "$tree/numlib/src/sorting.cpp"
  printf '  #  include "beta_detail.hpp"\n#include "../include/SumtrixLib/Runtime.hpp"\n' \
    > "$tree/numlib/src/beta.cpp"
  printf '#pragma once\n#include <QString>\n#include <QtCore/QFile>\n#include <qdatetime.h>\n' \
    > "$tree/app/core/kve_code.hpp"
  printf '#include "core/kve_code.hpp"\n#include "SumtrixLib/Sumtrix.hpp"\n#include <vector>\n' \
    > "$tree/app/core/kve_code.cpp"
  printf '#pragma once\n#include <QSaveFile>\n' > "$tree/app/core/histogram.hpp"
  printf '#include "histogram.hpp"\n#include "../core/kve_code.hpp"\n' > "$tree/app/core/histogram.cpp"
  printf '#pragma once\n#include <QString>\n' > "$tree/app/core/r_runner.hpp"
  printf '#include "core/kve_code.hpp"\n#include "r_runner.hpp"\n' > "$tree/app/core/r_runner.cpp"
  printf '#pragma once\n#include "../core/r_runner.hpp"\n' > "$tree/app/platform/process_runner.hpp"
  printf '#include "core/kve_code.hpp"\n#include <QWidget>\n#include <qcolor.h>\n' \
    > "$tree/app/platform/process_runner.cpp"
  printf '#pragma once\n#include "platform/process_runner.hpp"\n' > "$tree/app/charts/chart_view.hpp"
  printf '#include "chart_view.hpp"\n#include <QChart>\n' > "$tree/app/charts/chart_view.cpp"
  printf '#pragma once\n#include <QWidget>\n' > "$tree/app/ui/frm_main.hpp"
  printf '#pragma once\n#include <QDialog>\n' > "$tree/app/ui/frm_plot.hpp"
  printf '#include "charts/chart_view.hpp"\n#include "ui/frm_plot.hpp"\n' > "$tree/app/ui/frm_main.cpp"
}
fixture "$WORK/clean"

# A copy of the fixture, or of the source tree (numlib and app), with each
# LINE added after the first line of its FILE.
planted() {  # planted FROM FILE LINE [FILE LINE ...]
  local tree="$WORK/tree$cases"
  mkdir "$tree"
  cp -r "$1"/numlib "$1"/app "$tree"/
  shift
  while [ $# -ge 2 ]; do
    [ -f "$tree/$1" ] || echo "test-check-layers: no file $1 to plant an include in" >&2
    sed -i "1a $2" "$tree/$1"
    shift 2
  done
  echo "$tree"
}
with_include() { planted "$WORK/clean" "$@"; }  # with_include FILE LINE [FILE LINE ...]
in_source() { planted "$ROOT" "$@"; }           # in_source FILE LINE [FILE LINE ...]

expect 0 "the layers hold" "the source tree keeps its layers" check "$ROOT"
expect 0 "the layers hold" "every include the layers allow" check "$WORK/clean"
expect 1 "numlib/src/sorting.cpp:2: <QString>" "numlib with a Qt header" \
  check "$(with_include numlib/src/sorting.cpp '#include <QString>')"
expect 1 "numlib/include/SumtrixLib/Sumtrix.hpp:2: <curl/curl.h>" "numlib with another library's header" \
  check "$(with_include numlib/include/SumtrixLib/Sumtrix.hpp '#include <curl/curl.h>')"
expect 1 "numlib/src/beta.cpp:2: \"core/kve_code.hpp\"" "numlib with a header of the program" \
  check "$(with_include numlib/src/beta.cpp '#include "core/kve_code.hpp"')"
expect 1 "numlib/src/beta.cpp:2: \"../../app/core/kve_code.hpp\"" "numlib with a path out of numlib" \
  check "$(with_include numlib/src/beta.cpp '#include "../../app/core/kve_code.hpp"')"
expect 1 "app/core/kve_code.cpp:2: <QWidget>" "the core with a widget header" \
  check "$(with_include app/core/kve_code.cpp '#include <QWidget>')"
expect 1 "app/core/histogram.hpp:2: <QtGui/QColor>" "the core with a Gui header" \
  check "$(with_include app/core/histogram.hpp '#include <QtGui/QColor>')"
expect 1 "app/core/kve_code.cpp:2: <QTest>" "the core with a header of another Qt module" \
  check "$(with_include app/core/kve_code.cpp '#include <QTest>')"
expect 1 "app/core/r_runner.cpp:2: \"platform/process_runner.hpp\"" "the core with a platform header" \
  check "$(with_include app/core/r_runner.cpp '#include "platform/process_runner.hpp"')"
expect 1 "app/core/r_runner.cpp:2: <ui/frm_main.hpp>" "the core with a window header in angle brackets" \
  check "$(with_include app/core/r_runner.cpp '#include <ui/frm_main.hpp>')"
expect 1 "app/platform/process_runner.cpp:2: \"ui/frm_main.hpp\"" "the platform with a window header" \
  check "$(with_include app/platform/process_runner.cpp '#include "ui/frm_main.hpp"')"
expect 1 "app/charts/chart_view.cpp:2: \"ui/frm_plot.hpp\"" "the charts with a window header" \
  check "$(with_include app/charts/chart_view.cpp '#include "ui/frm_plot.hpp"')"
expect 1 "1 circle(s) of includes in app/core" "two modules of the core that include each other" \
  check "$(with_include app/core/kve_code.hpp '#include "core/r_runner.hpp"')"

# Includes that only resolving them shows, planted in a copy of the source
# tree: a widget header in Qt's lower-case spelling, a window header by a
# path through "..", and two modules that include each other by the names
# beside them.
expect 1 "app/core/settings_store.hpp:2: <qwidget.h>" "the source's core with a lower-case widget header" \
  check "$(in_source app/core/settings_store.hpp '#include <qwidget.h>')"
expect 1 "app/core/mail_settings.cpp:2: \"../ui/frm_main.hpp\"" "the source's core with a window header by .." \
  check "$(in_source app/core/mail_settings.cpp '#include "../ui/frm_main.hpp"')"
expect 1 "1 circle(s) of includes in app/core" "two modules of the source's core that include each other beside them" \
  check "$(in_source app/core/settings_store.hpp '#include "mail_settings.hpp"' \
                     app/core/mail_settings.hpp '#include "settings_store.hpp"')"

summary

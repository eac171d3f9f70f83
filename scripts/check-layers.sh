#!/usr/bin/env bash
# Checks that the dependency arrows point one way, by the #include lines of
# the sources:
#   numlib/src, numlib/include  the C++ standard library and numlib's own
#                               headers only
#   app/core                    no Qt header outside QtCore (no widget, Gui
#                               or Charts header, in either spelling:
#                               <QWidget> or <qwidget.h>) and none of
#                               app/platform, app/charts or app/ui
#   app/platform                none of app/charts or app/ui
#   app/charts                  none of app/ui
# and that the modules of app/core (a source file and its header) include
# one another along arrows that never come back: no circle.
# An include is judged by the file it names, found as the compiler finds it:
# a quoted name beside the including file first, then (quoted or in angle
# brackets) in the include folders the build gives its target (app/ and
# numlib/include for the program, numlib/include and numlib/src for the
# library). So "../ui/frm_main.hpp" in app/core is a window header, and
# "dataset_file.hpp" in app/core is the core's module beside it. A name
# found nowhere in the tree is a system header.
# Every include that breaks a rule is named with its file and line, every
# circle with its modules; the check then fails.
#
# One awk program reads every source file; the shell only lists the files
# (the sources, the tree's files and the Qt headers), so the cost does not
# grow with a process per file or per line.
#
# Usage: check-layers.sh SOURCE_ROOT QTCORE_INCLUDE_DIR
set -uo pipefail

ROOT="${1:?usage: check-layers.sh SOURCE_ROOT QTCORE_INCLUDE_DIR}"
QTCORE="${2:?usage: check-layers.sh SOURCE_ROOT QTCORE_INCLUDE_DIR}"
[ -d "$ROOT" ] || { echo "check-layers: $ROOT is no folder" >&2; exit 2; }
[ -f "$QTCORE/QString" ] || { echo "check-layers: $QTCORE holds no QtCore headers" >&2; exit 2; }
# Absolute, so that every include resolves against one form of the root.
ROOT="$(cd "$ROOT" && pwd)"

listing() {  # what awk reads: "@SECTION" lines, each followed by its paths
  local qtOther=() d
  # Every Qt module beside QtCore: its headers are the ones the core may not
  # use (both spellings, <QWidget> and <qwidget.h>, are files there).
  for d in "$QTCORE"/../Qt*; do
    [ -d "$d" ] && [ "${d##*/}" != QtCore ] && qtOther+=("$d")
  done
  echo "@qtcore"
  find "$QTCORE" -maxdepth 1 ! -type d -printf '%f\n'
  echo "@qtother"
  [ ${#qtOther[@]} -eq 0 ] || find "${qtOther[@]}" -maxdepth 1 ! -type d -printf '%f\n'
  echo "@tree"
  local dirs=()
  for d in numlib app; do
    [ -d "$ROOT/$d" ] && dirs+=("$ROOT/$d")
  done
  [ ${#dirs[@]} -eq 0 ] || find "${dirs[@]}" -type f
  echo "@check"
  dirs=()
  for d in numlib/src numlib/include app/core app/platform app/charts; do
    [ -d "$ROOT/$d" ] && dirs+=("$ROOT/$d")
  done
  [ ${#dirs[@]} -eq 0 ] \
    || find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | sort
}

listing | awk -v root="$ROOT" '
BEGIN {
  # The headers of the C++ standard library (C++20) and its C headers.
  n = split("algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex" \
    " concepts condition_variable coroutine deque exception execution filesystem format forward_list" \
    " fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch" \
    " limits list locale map memory memory_resource mutex new numbers numeric optional ostream queue" \
    " random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span" \
    " sstream stack stdexcept stop_token streambuf string string_view syncstream system_error thread" \
    " tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector" \
    " version cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal" \
    " cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype", names, " ")
  for (i = 1; i <= n; i++) standard[names[i]] = 1
  # The include folders the build gives each target (app/CMakeLists.txt,
  # numlib/CMakeLists.txt), searched in this order; a quoted name is looked
  # for beside the including file before them.
  rootsOf["numlib"] = root "/numlib/include " root "/numlib/src"
  rootsOf["app"] = root "/app " root "/numlib/include"
  # What each layer of the program may include of app/.
  allowed["core", "core"] = 1
  allowed["platform", "core"] = allowed["platform", "platform"] = 1
  allowed["charts", "core"] = allowed["charts", "platform"] = allowed["charts", "charts"] = 1
  violations = 0
}

# A path with "." and ".." resolved by its text.
function normalized(path,    parts, n, i, out, depth, result) {
  n = split(path, parts, "/")
  depth = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") { if (depth > 0) depth--; continue }
    out[++depth] = parts[i]
  }
  result = ""
  for (i = 1; i <= depth; i++) result = result "/" out[i]
  return result == "" ? "/" : result
}

function violation(file, line, header, why) {
  print file ":" line ": " header ": " why
  violations++
}

# Whether a system header may be used where only QtCore is allowed: not one
# of Qt, or one of QtCore. Qt names its headers twice, <QString> and
# <qstring.h>; both spellings are files of their module.
function qtCoreOnlyAllows(name) {
  if (name ~ /^QtCore\//) return 1
  if (name ~ /^Qt[^\/]*\//) return 0
  if (name !~ /^[Qq]/) return 1
  if (name in qtcore) return 1
  return !(name in qtother)
}

# The file of the tree that an include names, as a path below the root
# ("app/core/dataset_file.hpp"), or "" when it names none of the tree
# (a system header). A quoted name is looked for beside the including file
# first; then both kinds in the include folders of its target.
function resolved(file, layer, name, quoted,    dir, candidate, roots, n, i) {
  if (name ~ /^\//) {
    candidate = normalized(name)
    return (candidate in treeFile) ? substr(candidate, length(root) + 2) : ""
  }
  if (quoted) {
    dir = file
    sub(/\/[^\/]*$/, "", dir)
    candidate = normalized(dir "/" name)
    if (candidate in treeFile) return substr(candidate, length(root) + 2)
  }
  n = split(rootsOf[layer == "numlib" ? "numlib" : "app"], roots, " ")
  for (i = 1; i <= n; i++) {
    candidate = normalized(roots[i] "/" name)
    if (candidate in treeFile) return substr(candidate, length(root) + 2)
  }
  return ""
}

# The layer of a path below the root: "numlib", or the folder below app/
# ("core", "ui", ...).
function layerOf(relative,    layer) {
  if (relative ~ /^numlib\//) return "numlib"
  layer = relative
  sub(/^app\//, "", layer)
  sub(/\/.*/, "", layer)
  return layer
}

function checkInclude(file, layer, line, header,    name, quoted, target, targetLayer) {
  name = substr(header, 2, length(header) - 2)
  quoted = substr(header, 1, 1) == "\""
  target = resolved(file, layer, name, quoted)
  # A quoted name of a program folder that is not (yet) in the tree is
  # judged by the folder it names.
  if (target == "" && quoted && name ~ /^(core|platform|charts|ui)\//)
    target = substr(normalized("app/" name), 2)
  if (target == "") {
    if (layer == "numlib") {
      if (quoted) violation(file, line, header, "numlib includes only its own headers")
      else if (!(name in standard)) violation(file, line, header, "numlib uses the standard library only")
    } else if (layer == "core" && !qtCoreOnlyAllows(name)) {
      violation(file, line, header, "app/core uses QtCore only")
    }
    return
  }
  targetLayer = layerOf(target)
  if (layer == "numlib") {
    if (targetLayer != "numlib") violation(file, line, header, "numlib includes only its own headers")
    return
  }
  if (targetLayer == "numlib") return
  if (!((layer, targetLayer) in allowed)) {
    violation(file, line, header, "app/" layer " never includes app/" targetLayer)
    return
  }
  if (layer == "core") uses(module, moduleOf(target))
}

# The module of a file: its path below app/ without the extension
# ("core/dataset_file").
function moduleOf(path) {
  sub(/^app\//, "", path)
  sub(/\.[^.\/]*$/, "", path)
  return path
}

# An arrow between two modules of the core.
function uses(from, to) {
  if (to == from || ((from, to) in arrow)) return
  arrow[from, to] = 1
  next_[from] = next_[from] " " to
  modules[from] = 1
}

# Depth-first walk from module m: a module met again while it is still on
# the path of the walk closes a circle, which is named once.
function walk(m,    list, n, i, to, k, circle) {
  onPath[m] = 1
  path[++depth] = m
  n = split(next_[m], list, " ")
  for (i = 1; i <= n; i++) {
    to = list[i]
    if (to in onPath) {
      circle = to
      for (k = depth; k >= 1 && path[k] != to; k--) circle = path[k] " -> " circle
      print "app/" to ": a circle of includes: " to " -> " circle
      circles++
    } else if (!(to in done)) {
      walk(to)
    }
  }
  delete onPath[m]
  depth--
  done[m] = 1
}

function checkFile(file,    relative, layer, text, line, rest) {
  relative = substr(file, length(root) + 2)
  layer = layerOf(relative)
  module = moduleOf(relative)
  line = 0
  while ((getline text < file) > 0) {
    line++
    if (text !~ /^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/) continue
    rest = text
    sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*/, "", rest)
    if (match(rest, /^(<[^>]*>|"[^"]*")/)) checkInclude(file, layer, line, substr(rest, 1, RLENGTH))
  }
  close(file)
}

/^@/ { section = substr($0, 2); next }
section == "qtcore" { qtcore[$0] = 1; next }
section == "qtother" { qtother[$0] = 1; next }
section == "tree" { treeFile[normalized($0)] = 1; next }
section == "check" { checkFile($0) }

END {
  depth = 0
  circles = 0
  for (m in modules)
    if (!(m in done)) walk(m)
  if (circles > 0)
    print "check-layers: " circles " circle(s) of includes in app/core"
  if (violations > 0)
    print "check-layers: " violations " include(s) against the layers"
  if (violations > 0 || circles > 0)
    exit 1
  print "check-layers: the layers hold"
}'

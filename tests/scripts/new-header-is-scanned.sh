#!/usr/bin/env bash
# Builds a small Qt project: a library whose sources are globbed and scanned
# by Qt's moc, and a program that uses it. Then adds a header with a Q_OBJECT
# class and its source to the library, uses it in the program (as a new
# widget is added to platform_qt and used by the panel), and builds again:
#   new-header-is-scanned.sh SOURCE_DIR
# With cmake/RescanNewSources.cmake the new class gets its meta-object and the
# program names both classes; a build after that has nothing to do. Without
# it, the same steps end in a link failure, which shows what the test guards.
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

project() {  # project FOLDER RESCAN(ON|OFF)
  mkdir -p "$1/parts"
  cat >"$1/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(rescan LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Core)
file(GLOB sources CONFIGURE_DEPENDS \${CMAKE_CURRENT_SOURCE_DIR}/parts/*.cpp \${CMAKE_CURRENT_SOURCE_DIR}/parts/*.h)
add_library(parts STATIC \${sources})
set_target_properties(parts PROPERTIES AUTOMOC ON)
target_include_directories(parts PUBLIC \${CMAKE_CURRENT_SOURCE_DIR}/parts)
target_link_libraries(parts PUBLIC Qt6::Core)
add_executable(probe main.cpp)
target_link_libraries(probe PRIVATE parts)
if($2)
  include($source_dir/cmake/RescanNewSources.cmake)
  pelorin_rescan_new_sources(\${CMAKE_CURRENT_SOURCE_DIR})
endif()
CMAKE
  part "$1" First
  cat >"$1/main.cpp" <<'CPP'
#include <cstdio>
#include "First.h"
int main() {
  First first;
  std::printf("%s\n", first.metaObject()->className());
}
CPP
}

part() {  # part FOLDER NAME: a class with a signal, in its header and source
  cat >"$1/parts/$2.h" <<CPP
#pragma once
#include <QObject>
class $2 : public QObject {
  Q_OBJECT
 public:
  $2();
 signals:
  void Rang();
};
CPP
  printf '#include "%s.h"\n%s::%s() = default;\n' "$2" "$2" "$2" >"$1/parts/$2.cpp"
}

add_second() {  # add_second FOLDER: a new part, and main.cpp using it
  part "$1" Second
  cat >"$1/main.cpp" <<'CPP'
#include <cstdio>
#include "First.h"
#include "Second.h"
int main() {
  First first;
  Second second;
  std::printf("%s %s\n", first.metaObject()->className(), second.metaObject()->className());
}
CPP
}

build() { cmake --build "$1" -j2 >"$1.log" 2>&1; }

for rescan in ON OFF; do
  src=$work/src-$rescan bin=$work/build-$rescan
  project "$src" "$rescan"
  cmake -S "$src" -B "$bin" -G Ninja >/dev/null || { echo "FAIL: configure ($rescan)"; exit 1; }
  build "$bin" || { echo "FAIL: first build ($rescan)"; cat "$bin.log"; exit 1; }
  sleep 1  # a new file's time must differ from the first build's
  add_second "$src"
  if [ "$rescan" = ON ]; then
    if build "$bin"; then
      names=$("$bin/probe")
      [ "$names" = "First Second" ] || { echo "FAIL: the program named '$names'"; fail=1; }
      build "$bin"
      grep -q '^ninja: no work to do\.$' "$bin.log" || { echo "FAIL: the build after that did work:"; cat "$bin.log"; fail=1; }
      echo "with the rescan: the new header was scanned ($names)"
    else
      echo "FAIL: the build after the new header failed:"; cat "$bin.log"; fail=1
    fi
  else
    if build "$bin"; then
      echo "FAIL: without the rescan the new header was scanned anyway; the rescan may no longer be needed"; fail=1
    else
      echo "without the rescan: $(grep -m1 -o 'undefined reference to `[^'"'"']*' "$bin.log")"
    fi
  fi
done
exit "$fail"

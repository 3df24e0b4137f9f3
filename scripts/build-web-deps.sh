#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, zlib with minizip, libjpeg-turbo, libpng,
# libdeflate, mpg123, libopenmpt) with emscripten, from Debian's own source packages, into
# build/web-deps/prefix. Emscripten's ports would download their sources at build time; this
# works offline once the sources are fetched, and each library is built once (a stamp per
# library; delete build/web-deps to start again).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# The libraries are kept outside the work tree, so that every clone on the machine (CI's fresh
# one too) shares them; a change to this script builds them anew in a folder of its own.
recipe=$(sha256sum "$root/scripts/build-web-deps.sh" | cut -c1-12)
deps=${TESSALY_WEB_DEPS:-}
deps=${deps:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaly/web-deps-$recipe}
jobs=${TESSALY_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$deps"/{src,build,prefix/include,prefix/lib,stamps}
prefix=$deps/prefix

# A private apt directory with deb-src lines for the suites the system uses, so apt-get source
# works without touching the system's apt configuration (and without root).
apt_dir=$deps/apt
fetch_sources() {
  mkdir -p "$apt_dir"/lists/partial "$apt_dir"/cache/archives/partial
  : > "$apt_dir/sources.list"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas: one deb-src line per URI and suite of each enabled stanza of binary
    # packages
    awk '
      function flush() { if (uris != "" && suites != "" && types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no") {
        n = split(uris, u, " "); m = split(suites, s, " ");
        for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print "deb-src " u[i] " " s[j] " " comps }
        uris = suites = comps = types = enabled = "" }
      /^[ \t]*$/ { flush(); next }
      /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
      /^Enabled:/ { sub(/^Enabled:[ \t]*/, ""); enabled = tolower($0) }
      /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
      /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
      END { flush() }' "$f" >> "$apt_dir/sources.list"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}/deb-src /p' /etc/apt/sources.list >> "$apt_dir/sources.list"
  fi
  if [ ! -s "$apt_dir/sources.list" ]; then
    echo "build-web-deps: no Debian mirror found in /etc/apt to fetch source packages from" >&2
    exit 1
  fi
  apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -qq)
  # As root apt downloads as its own user, who cannot write into a private folder.
  [ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)
  if [ ! -f "$apt_dir/lists.stamp" ]; then
    # A source without source packages (another vendor's) only warns: Debian's are what count.
    apt-get "${apt_opts[@]}" update || echo "build-web-deps: some package sources could not be read" >&2
    touch "$apt_dir/lists.stamp"
  fi
}

# Unpacks source package $1 into $deps/src/$1 (patches applied). apt-get source unpacks it
# when every file downloads; a missing detached signature of the upstream tarball (some
# mirrors lack them) leaves the files there, and then the tarballs are unpacked by hand.
source_package() {
  local pkg=$1 dir=$deps/src/$1
  [ -d "$dir" ] && return 0
  fetch_sources
  local work=$deps/src/.fetch-$pkg
  rm -rf "$work"; mkdir -p "$work"
  local versions version ok=
  versions=$(apt-cache "${apt_opts[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u -r -V)
  for version in $versions; do
    if (cd "$work" && apt-get "${apt_opts[@]}" source "$pkg=$version" >/dev/null 2>&1); then ok=1; break; fi
    local orig debian
    orig=$(ls "$work"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -1 || true)
    debian=$(ls "$work"/*.debian.tar.* 2>/dev/null | head -1 || true)
    if [ -n "$orig" ] && [ -n "$debian" ]; then
      mkdir -p "$work/by-hand"
      tar xf "$orig" -C "$work/by-hand" --strip-components=1
      tar xf "$debian" -C "$work/by-hand"
      if [ -f "$work/by-hand/debian/patches/series" ]; then
        local p
        while read -r p _; do
          case "$p" in ''|'#'*) continue ;; esac
          patch -d "$work/by-hand" -p1 -s < "$work/by-hand/debian/patches/$p"
        done < "$work/by-hand/debian/patches/series"
      fi
      ok=1; break
    fi
    rm -rf "$work"/*
  done
  if [ -z "$ok" ]; then
    echo "build-web-deps: cannot fetch the source package $pkg" >&2
    exit 1
  fi
  local tree
  if [ -d "$work/by-hand" ]; then tree=$work/by-hand; else tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1); fi
  mv "$tree" "$dir"
  rm -rf "$work"
}

done_already() { [ -f "$deps/stamps/$1" ]; }
mark_done() { touch "$deps/stamps/$1"; }

cmake_lib() {  # name source-dir [cmake options...]
  local name=$1 src=$2; shift 2
  # Configure-time test programs run under node. emcmake's default passes a flag today's node
  # refuses, and this emscripten's loader takes node's built-in fetch for a browser's and fails:
  # either way every test run (type sizes above all) gives a wrong answer.
  emcmake cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$deps/build/$name" -j "$jobs"
  cmake --install "$deps/build/$name"
}

build_zlib() {
  done_already zlib && return 0
  source_package zlib
  local src=$deps/src/zlib out=$deps/build/zlib
  mkdir -p "$out"
  # zlib and the unzip half of minizip are a handful of C files; compiled directly, as the
  # Debian packages do, with no configure step.
  local files=(adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil)
  local objs=() f
  for f in "${files[@]}"; do
    emcc -O2 -c "$src/$f.c" -o "$out/$f.o" -DHAVE_UNISTD_H -DHAVE_STDARG_H; objs+=("$out/$f.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  emcc -O2 -c "$src/contrib/minizip/unzip.c" -o "$out/unzip.o" -I"$src" -DNOCRYPT -DIOAPI_NO_64 -D_LARGEFILE64_SOURCE=0
  emcc -O2 -c "$src/contrib/minizip/ioapi.c" -o "$out/ioapi.o" -I"$src" -DIOAPI_NO_64 -DUSE_FILE32API
  emcc -O2 -c "$src/contrib/minizip/zip.c" -o "$out/zip.o" -I"$src" -DNOCRYPT -DIOAPI_NO_64 -DUSE_FILE32API
  emar rcs "$prefix/lib/libminizip.a" "$out/unzip.o" "$out/ioapi.o" "$out/zip.o"
  mkdir -p "$prefix/include/minizip"
  cp "$src/contrib/minizip/unzip.h" "$src/contrib/minizip/zip.h" "$src/contrib/minizip/ioapi.h" "$prefix/include/minizip/"
  mark_done zlib
}

build_jpeg() {
  done_already jpeg && return 0
  source_package libjpeg-turbo
  cmake_lib jpeg "$deps/src/libjpeg-turbo" -DWITH_SIMD=0 -DENABLE_SHARED=0 -DENABLE_STATIC=1 \
    -DWITH_TURBOJPEG=0 -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include"
  mark_done jpeg
}

build_png() {
  done_already png && return 0
  source_package libpng1.6
  cmake_lib png "$deps/src/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON \
    -DSKIP_INSTALL_FILES=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DM_LIBRARY=
  mark_done png
}

build_deflate() {
  done_already deflate && return 0
  source_package libdeflate
  local src=$deps/src/libdeflate out=$deps/build/deflate f objs=()
  mkdir -p "$out"
  # The portable C sources only; the x86 and ARM folders hold the processor-specific paths.
  for f in "$src"/lib/*.c; do
    emcc -O2 -c "$f" -o "$out/$(basename "$f" .c).o" -I"$src"; objs+=("$out/$(basename "$f" .c).o")
  done
  emar rcs "$prefix/lib/libdeflate.a" "${objs[@]}"
  cp "$src/libdeflate.h" "$prefix/include/"
  mark_done deflate
}

build_mpg123() {
  done_already mpg123 && return 0
  source_package mpg123
  # Its CMake files call check_type_size without including it (on Linux another module does).
  echo 'include(CheckTypeSize)' > "$deps/build/mpg123-include.cmake"
  cmake_lib mpg123 "$deps/src/mpg123/ports/cmake" -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF \
    -DNETWORK=OFF -DIPV6=OFF -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PROJECT_INCLUDE="$deps/build/mpg123-include.cmake"
  mark_done mpg123
}

build_openmpt() {
  done_already openmpt && return 0
  source_package libopenmpt
  local src=$deps/src/libopenmpt out=$deps/build/openmpt
  mkdir -p "$out"
  # Its configure script predates emscripten as a host; the library is its C++ sources with
  # no optional decoder (no zlib, mpg123 or vorbis inside it), compiled as its Makefile.am
  # lists them. It reports a broken module by throwing inside, so it keeps its exceptions.
  local files=() f
  for f in "$src"/common/*.cpp "$src"/soundlib/*.cpp "$src"/soundlib/plugins/*.cpp \
           "$src"/soundlib/plugins/dmo/*.cpp "$src"/sounddsp/*.cpp \
           "$src"/libopenmpt/libopenmpt_c.cpp "$src"/libopenmpt/libopenmpt_cxx.cpp \
           "$src"/libopenmpt/libopenmpt_ext_impl.cpp "$src"/libopenmpt/libopenmpt_impl.cpp; do
    files+=("$f")
  done
  printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} sh -c \
    'o="$1/$(echo "$2" | sed "s|^$3/||; s|/|_|g; s|\.cpp$|.o|")"; em++ -O2 -std=c++17 -fexceptions -DLIBOPENMPT_BUILD -I"$3/build/svn_version" -I"$3" -I"$3/src" -I"$3/common" -c "$2" -o "$o"' _ "$out" {} "$src"
  rm -f "$prefix/lib/libopenmpt.a"
  emar rcs "$prefix/lib/libopenmpt.a" "$out"/*.o
  mkdir -p "$prefix/include/libopenmpt"
  cp "$src"/libopenmpt/libopenmpt.h "$src"/libopenmpt/libopenmpt.hpp "$src"/libopenmpt/libopenmpt_config.h \
     "$src"/libopenmpt/libopenmpt_version.h "$src"/libopenmpt/libopenmpt_ext.h "$src"/libopenmpt/libopenmpt_ext.hpp \
     "$prefix/include/libopenmpt/"
  mark_done openmpt
}

build_sdl2() {
  done_already sdl2 && return 0
  source_package libsdl2
  # No threads in the page: the mixer runs from SDL's audio callback on the main thread.
  cmake_lib sdl2 "$deps/src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DCMAKE_INSTALL_LIBDIR=lib
  mark_done sdl2
}

# pkg-config files for the libraries built by hand (and libpng's, which its CMake leaves out
# with the other extras), so the engine's CMake finds them all one way.
write_pc() {  # name version libs [cflags]
  cat > "$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
Name: $1
Description: $1 for the browser build
Version: $2
Libs: $3
Cflags: -I$prefix/include${4:-}
PC
}

if [ "${1:-}" = "--print-prefix" ]; then
  echo "$prefix"
  exit 0
fi
if [ "${1:-}" = "--sources-only" ]; then
  for p in zlib libjpeg-turbo libpng1.6 libdeflate mpg123 libopenmpt libsdl2; do source_package "$p"; done
  exit 0
fi

mkdir -p "$deps/logs"
for lib in zlib jpeg png deflate mpg123 openmpt sdl2; do
  start=$(date +%s)
  # Each library's output goes to its log; a failure shows the end of it.
  # (In the background, so that set -e holds inside: it does not in an if's condition.)
  (build_$lib) > "$deps/logs/$lib.log" 2>&1 &
  if ! wait $!; then
    tail -30 "$deps/logs/$lib.log" >&2
    echo "build-web-deps: $lib failed (the whole log: $deps/logs/$lib.log)" >&2
    exit 1
  fi
  echo "build-web-deps: $lib ready ($(( $(date +%s) - start )) s)"
done
mkdir -p "$prefix/lib/pkgconfig"
write_pc zlib 1.2.13 "$prefix/lib/libz.a"
write_pc minizip 1.2.13 "$prefix/lib/libminizip.a $prefix/lib/libz.a" " -I$prefix/include/minizip"
write_pc libdeflate 1.14 "$prefix/lib/libdeflate.a"
write_pc libopenmpt 0.6.9 "$prefix/lib/libopenmpt.a -fexceptions"
[ -f "$prefix/lib/pkgconfig/libpng.pc" ] || write_pc libpng 1.6.39 "$prefix/lib/libpng16.a $prefix/lib/libz.a" " -I$prefix/include/libpng16"

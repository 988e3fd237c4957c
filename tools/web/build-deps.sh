#!/usr/bin/env bash
# Builds, for WebAssembly with Debian's emscripten, every C and C++ library the game links, from
# Debian's own source packages, into a cache outside the checkout:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/velomir/web-deps/<source>-<debian version>-<emscripten version>/
# Each entry holds include/, lib/*.a and the library's pkg-config and CMake files.
#
#   tools/web/build-deps.sh            build what is missing or changed, reuse the rest
#   tools/web/build-deps.sh --list     print the cached entries
#   tools/web/build-deps.sh --smoke    also build tools/web/smoke and run it in headless chromium
#
# VELOMIR_JOBS caps the parallelism (default: every core). Everything is built without -pthread
# (tools/web/README.md says why).
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/velomir/web-deps
JOBS=${VELOMIR_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Source package names in build order; a library comes after the ones it links.
LIBS=(zlib sqlite3 bullet freetype libogg libvorbis flac opus libsndfile tinyxml2 fmtlib spdlog
      rubberband libsdl2)
declare -A DEPS=(
  [freetype]="zlib"
  [libvorbis]="libogg"
  [flac]="libogg"
  [libsndfile]="libogg libvorbis flac opus"
  [spdlog]="fmtlib"
)

PACKAGES=(emscripten dpkg-dev autotools-dev cmake ninja-build make gcc tcl pkg-config)
SMOKE_PACKAGES=(chromium fonts-wqy-microhei python3)

say() { printf 'web-deps: %s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

as_root() { if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi; }

install_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# --- Debian sources --------------------------------------------------------------------------
# A deb-src list of its own, made from the machine's Debian entries (same URIs, suites and keys),
# so the machine's apt configuration stays as it is.

APT_DIR=$CACHE/.apt
APT=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$APT_DIR/sources"
     -o Dir::State::Lists="$APT_DIR/lists" -o Dir::Cache="$APT_DIR/cache" -o Debug::NoLocking=1)

# Prints the machine's Debian archive entries as "URI SUITE KEYRING" lines: deb822 stanzas under
# sources.list.d and one-line entries in sources.list, keeping the suites of this release only
# (bookworm, bookworm-updates, bookworm-security; not third-party archives).
debian_entries() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || die "no VERSION_CODENAME in /etc/os-release"
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = ""; FS = "\n" }
        { types = uris = suites = key = ""
          for (i = 1; i <= NF; i++) {
            if ($i ~ /^#/) continue
            split($i, kv, ":[ \t]*")
            v = substr($i, length(kv[1]) + 2); sub(/^[ \t]+/, "", v)
            if (kv[1] == "Types") types = v
            else if (kv[1] == "URIs") uris = v
            else if (kv[1] == "Suites") suites = v
            else if (kv[1] == "Signed-By") key = v
            else if (kv[1] == "Enabled" && v == "no") types = ""
          }
          if (types !~ /(^| )deb( |$)/) next
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (a = 1; a <= n; a++) for (b = 1; b <= m; b++) print u[a], s[b], key }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      # deb [option=value ...] URI SUITE COMPONENTS...
      awk '$1 == "deb" {
        i = 2; key = ""
        if ($2 ~ /^\[/) while (i <= NF) {
          o = $(i++)
          if (o ~ /signed-by=/) { key = o; sub(/.*signed-by=/, "", key); sub(/\]$/, "", key) }
          if (o ~ /\]$/) break
        }
        print $i, $(i + 1), key }' "$f"
    done
  } | awk -v c="$codename" '$2 == c || index($2, c "-") == 1'
}

prepare_sources() {
  mkdir -p "$APT_DIR/sources" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
  local list=$APT_DIR/sources/debian-src.sources entries uri suite key
  entries=$(debian_entries)
  [ -n "$entries" ] || die "no Debian archive entry found in /etc/apt/sources.list(.d)"
  : >"$list.new"
  while read -r uri suite key; do
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n' "$uri" "$suite" >>"$list.new"
    [ -n "$key" ] && printf 'Signed-By: %s\n' "$key" >>"$list.new"
    printf '\n' >>"$list.new"
  done <<<"$entries"
  mv "$list.new" "$list"
  # Refreshed every run: a new Debian revision of a library is what makes it rebuild.
  apt-get "${APT[@]}" -qq update >"$APT_DIR/update.log" 2>&1 ||
    { cat "$APT_DIR/update.log" >&2; die "apt-get update of the deb-src list failed"; }
}

# The newest version of a source package the list offers (what `apt-get source` would take).
source_version() {
  local best="" v
  while read -r v; do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done < <(apt-cache "${APT[@]}" showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p')
  [ -n "$best" ] || die "$1: no source package in the deb-src list"
  echo "$best"
}

# Downloads (apt checks the signed index and the file hashes) and unpacks with Debian's patches;
# prints the unpacked folder.
fetch_source() {
  local src=$1 version=$2 dir=$WORK/$1
  mkdir -p "$dir"
  # apt's download user must be able to write there.
  [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1 && chown _apt "$dir"
  (cd "$dir" && apt-get "${APT[@]}" -qq source "$src=$version") >>"$LOG" 2>&1 || return 1
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# --- build helpers ---------------------------------------------------------------------------
# Each build_<lib> sees SRC (unpacked source), BUILD (scratch), PREFIX (the final cache entry:
# paths inside pkg-config files point there) and DEST (where to install now: the staging copy of
# PREFIX, moved into place once the whole build has succeeded), and DEP_PATHS (its deps' entries).

cmake_build() {
  local deps
  deps=$(IFS=';'; echo "${DEP_PATHS[*]}")
  # Only the deps' own pkg-config files, never the host's.
  local pc=/nonexistent
  [ ${#DEP_PATHS[@]} -gt 0 ] && pc=$(printf '%s/lib/pkgconfig:' "${DEP_PATHS[@]}")
  PKG_CONFIG_LIBDIR=$pc PKG_CONFIG_PATH='' emcmake cmake -C "$HERE/wasm32-sizes.cmake" \
    -S "$SRC" -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps" "$@"
  cmake --build "$BUILD" -j "$JOBS"
  DESTDIR=$STAGE cmake --install "$BUILD"
}

# For the few whose Debian source builds with autotools only. Debian's own config.sub (as
# dh_update_autotools_config puts in) knows the wasm32-unknown-emscripten host; older ones do not.
configure_build() {
  mkdir -p "$BUILD"
  cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$SRC/"
  (cd "$BUILD" && emconfigure "$SRC/configure" --host=wasm32-unknown-emscripten --prefix="$PREFIX" \
    --libdir="$PREFIX/lib" --disable-shared --enable-static "$@" && emmake make -j "$JOBS" && emmake make install DESTDIR="$STAGE")
}

# Compiles C or C++ files with emcc into one static library: archive NAME FLAGS... -- FILES...
archive() {
  local name=$1 flags=() objs=() f o; shift
  while [ "$1" != -- ]; do flags+=("$1"); shift; done; shift
  mkdir -p "$BUILD/obj" "$DEST/lib"
  for f in "$@"; do
    o=$BUILD/obj/$(basename "${f%.*}").o
    objs+=("$o")
    case $f in *.c) printf 'emcc %s\n' "$f" ;; *) printf 'em++ %s\n' "$f" ;; esac
  done
  # The files are few and large: compile them JOBS at a time.
  local i=0
  for f in "$@"; do
    case $f in *.c) cc=emcc ;; *) cc=em++ ;; esac
    $cc -O2 "${flags[@]}" -c "$f" -o "$BUILD/obj/$(basename "${f%.*}").o" &
    i=$((i + 1)); [ $((i % JOBS)) -eq 0 ] && wait
  done
  wait
  for o in "${objs[@]}"; do [ -f "$o" ] || { echo "$o did not compile"; return 1; }; done
  emar rcs "$DEST/lib/lib$name.a" "${objs[@]}"
}

# write_pc NAME VERSION LIBS [CFLAGS]
write_pc() {
  mkdir -p "$DEST/lib/pkgconfig"
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: %s\nDescription: %s for wasm\nVersion: %s\nLibs: -L${libdir} %s\nCflags: -I${includedir}%s\n' \
    "$PREFIX" "$1" "$1" "$2" "$3" "${4:+ $4}" >"$DEST/lib/pkgconfig/$1.pc"
}

# --- one function per library ------------------------------------------------------------------

build_zlib() {
  (cd "$SRC" && archive z -DHAVE_UNISTD_H -DHAVE_STDARG_H -- adler32.c compress.c crc32.c deflate.c \
    gzclose.c gzlib.c gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c)
  mkdir -p "$DEST/include"
  cp "$SRC/zlib.h" "$SRC/zconf.h" "$DEST/include/"
  write_pc zlib "$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$SRC/zlib.h")" -lz
}

# The Debian source is SQLite's full tree: its host tools (gcc, tclsh) generate the one-file
# amalgamation, which emcc then compiles. Single-threaded, no loadable extensions.
build_sqlite3() {
  mkdir -p "$BUILD/host"
  (cd "$BUILD/host" && "$SRC/configure" --disable-tcl --disable-readline >/dev/null && make -j "$JOBS" sqlite3.c)
  archive sqlite3 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_ENABLE_COLUMN_METADATA \
    -- "$BUILD/host/sqlite3.c"
  mkdir -p "$DEST/include"
  cp "$BUILD/host/sqlite3.h" "$SRC/src/sqlite3ext.h" "$DEST/include/"
  write_pc sqlite3 "$(cat "$SRC/VERSION")" -lsqlite3
}

# Single precision, as Debian's libbullet-dev; the core libraries only.
build_bullet() {
  cmake_build -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=ON
}

build_freetype() {
  cmake_build -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_libogg() { cmake_build -DINSTALL_DOCS=OFF; }
build_libvorbis() { cmake_build; }

build_flac() {
  cmake_build -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_CXXLIBS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
}

# Opus 1.3.1's release tarball lacks files its CMake build includes; its configure script is complete.
build_opus() { configure_build --disable-doc --disable-extra-programs --disable-stack-protector --disable-rtcd; }

# libsndfile 1.2 turns its Ogg/Vorbis support on only together with FLAC and Opus (one switch for
# all Xiph codecs), hence those two; MPEG (lame, mpg123) stays off.
build_libsndfile() {
  cmake_build -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF \
    -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DENABLE_EXPERIMENTAL=OFF -DINSTALL_MANPAGES=OFF \
    -DINSTALL_PKGCONFIG_MODULE=ON
  grep -q '^#define HAVE_EXTERNAL_XIPH_LIBS 1' "$BUILD/src/config.h" ||
    { echo "libsndfile configured without its Ogg/Vorbis codecs"; return 1; }
}

build_tinyxml2() { cmake_build -Dtinyxml2_BUILD_TESTING=OFF; }
build_fmtlib() { cmake_build -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON; }

# Debian's spdlog ships without its bundled copy of fmt: it uses the fmt built above, compiled (not
# header-only), as Debian's libspdlog-dev does.
build_spdlog() {
  cmake_build -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_SHARED=OFF -DSPDLOG_BUILD_EXAMPLE=OFF \
    -DSPDLOG_BUILD_TESTS=OFF -DSPDLOG_BUILD_BENCH=OFF -DSPDLOG_INSTALL=ON
}

# Rubber Band's one-file build: its built-in FFT and resampler, no threads (no FFTW, no
# libsamplerate).
build_rubberband() {
  archive rubberband -std=c++14 -- "$SRC/single/RubberBandSingle.cpp"
  mkdir -p "$DEST/include"
  cp -r "$SRC/rubberband" "$DEST/include/"
  write_pc rubberband "$(sed -n "s/^ *version *: *'\([0-9.]*\)'.*/\1/p" "$SRC/meson.build" | head -n 1)" -lrubberband
}

# The Emscripten video, audio, touch and joystick backends; SDL's threads stay off without pthreads.
build_libsdl2() { cmake_build -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF; }

# --- the cache ----------------------------------------------------------------------------------

EMVERSION=
declare -A ENTRY RECIPE

# What an entry was built from beyond its name: the recipe (its build function and the shared
# helpers) and the entries it linked against. A change to any of them rebuilds it.
recipe_of() {
  local lib=$1 dep
  {
    declare -f "build_$lib" cmake_build configure_build archive write_pc
    for dep in ${DEPS[$lib]:-}; do echo "$dep ${ENTRY[$dep]} ${RECIPE[$dep]}"; done
  } | sha256sum | cut -d' ' -f1
}

build_one() {
  local lib=$1 version name start dep
  start=$(date +%s)
  version=$(source_version "$lib")
  # The name drops the epoch ("1:"), as Debian's own file names do.
  name=$lib-${version#*:}-$EMVERSION
  ENTRY[$lib]=$CACHE/$name
  RECIPE[$lib]=$(recipe_of "$lib")
  if [ -f "${ENTRY[$lib]}/.recipe" ] && [ "$(cat "${ENTRY[$lib]}/.recipe")" = "${RECIPE[$lib]}" ]; then
    printf '%-11s %-36s cached\n' "$lib" "${version#*:}"
    return 0
  fi
  LOG=$CACHE/.logs/$name.log
  mkdir -p "$CACHE/.logs"
  : >"$LOG"
  PREFIX=${ENTRY[$lib]}
  STAGE=$(mktemp -d "$CACHE/.staging-$lib.XXXXXX")
  DEST=$STAGE$PREFIX
  BUILD=$WORK/build-$lib
  DEP_PATHS=()
  for dep in ${DEPS[$lib]:-}; do DEP_PATHS+=("${ENTRY[$dep]}"); done
  if ! SRC=$(fetch_source "$lib" "$version") || [ -z "$SRC" ]; then
    tail -n 20 "$LOG" >&2
    rm -rf "$STAGE"
    die "$lib $version: could not fetch the Debian source package (log: $LOG)"
  fi
  # set -e holds inside the build only outside a condition: hence the status by hand.
  local status=0
  set +e
  (set -e; "build_$lib") >>"$LOG" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$LOG" >&2
    rm -rf "$STAGE"
    die "$lib $version failed to build for wasm (log: $LOG)"
  fi
  echo "${RECIPE[$lib]}" >"$DEST/.recipe"
  echo "$lib $version, emscripten $EMVERSION, built $(date -u +%FT%TZ)" >"$DEST/.source"
  # Into place in one rename (same file system); an older build of the same name goes first.
  rm -rf "$PREFIX"
  mv "$DEST" "$PREFIX"
  rm -rf "$STAGE" "$BUILD" "$WORK/$lib"
  printf '%-11s %-36s built in %ss\n' "$lib" "${version#*:}" "$(($(date +%s) - start))"
}

list_cache() {
  [ -d "$CACHE" ] || { say "no cache yet: $CACHE"; return 0; }
  local e
  for e in "$CACHE"/*/; do
    [ -f "$e/.recipe" ] || continue
    printf '%-56s %s\n' "$(basename "$e")" "$(du -sh "$e" | cut -f1)"
  done
  echo "$CACHE"
}

# --- the smoke test ------------------------------------------------------------------------------

run_smoke() {
  install_packages "${SMOKE_PACKAGES[@]}"
  local out=$WORK/smoke flags=() lib
  mkdir -p "$out"
  for lib in "${LIBS[@]}"; do flags+=(-I"${ENTRY[$lib]}/include" -L"${ENTRY[$lib]}/lib"); done
  local font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
  cp "$HERE/smoke/index.html" "$out/"
  say "smoke: linking tools/web/smoke/main.cpp against every library"
  em++ -std=c++20 -O2 "${flags[@]}" -I"${ENTRY[freetype]}/include/freetype2" -I"${ENTRY[bullet]}/include/bullet" \
    -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL "$HERE/smoke/main.cpp" -o "$out/smoke.js" \
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 --preload-file "$font@/font.ttc" \
    -lSDL2 -lsndfile -lvorbisenc -lvorbis -lFLAC -lopus -logg -lrubberband \
    -lBulletDynamics -lBulletCollision -lLinearMath -lfreetype -lz -lsqlite3 -ltinyxml2 -lspdlog -lfmt
  local port=$((20000 + RANDOM % 20000))
  python3 -m http.server --bind 127.0.0.1 --directory "$out" "$port" >"$out/server.log" 2>&1 &
  local server=$!
  # The server is up once it answers.
  local i
  for i in $(seq 100); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
    sleep 0.1
  done
  local shot=${SMOKE_SCREENSHOT:-$CACHE/.smoke.png} ok=0
  chromium --headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader \
    --window-size=800,700 --virtual-time-budget=20000 --screenshot="$shot" \
    "http://127.0.0.1:$port/index.html" >"$out/chromium.log" 2>&1 || true
  local title
  title=$(chromium --headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader \
    --virtual-time-budget=20000 --dump-dom "http://127.0.0.1:$port/index.html" 2>/dev/null |
    sed -n 's:.*<title>\(.*\)</title>.*:\1:p' | head -n 1)
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  say "smoke: page title: $title"
  say "smoke: screenshot: $shot"
  case $title in *"ALL OK"*) ok=1 ;; esac
  [ "$ok" -eq 1 ] || die "smoke: the page did not report every library OK"
}

# --- main ----------------------------------------------------------------------------------------

case ${1:-} in
  --list) list_cache; exit 0 ;;
  --smoke | "") ;;
  *) echo "usage: tools/web/build-deps.sh [--list | --smoke]" >&2; exit 2 ;;
esac

install_packages "${PACKAGES[@]}"
# emcc runs its JavaScript optimiser under node with Debian's acorn; a node from outside Debian
# (nodesource's, say) does not look in Debian's module folder by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
EMVERSION=$(emcc -dumpversion)
mkdir -p "$CACHE"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/velomir-web-deps.XXXXXX")
STAGE=
trap 'rm -rf "$WORK" ${STAGE:+"$STAGE"}' EXIT
prepare_sources
total=$(date +%s)
for lib in "${LIBS[@]}"; do build_one "$lib"; done
say "all libraries ready in $(($(date +%s) - total))s: $CACHE"
[ "${1:-}" = --smoke ] && run_smoke
echo "$CACHE"

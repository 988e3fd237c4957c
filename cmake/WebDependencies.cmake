# The web build's libraries: built for wasm by tools/web/build-deps.sh into its cache, one folder
# per Debian source package (<source>-<debian version>-<emscripten version>). They are named here
# as imported targets under the same names the desktop's find_package and pkg-config give, so that
# src/ links the same target names on both hosts.
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(velomir_web_cache "$ENV{XDG_CACHE_HOME}/velomir/web-deps")
else()
  set(velomir_web_cache "$ENV{HOME}/.cache/velomir/web-deps")
endif()
set(VELOMIR_WEB_DEPS "${velomir_web_cache}" CACHE PATH "Cache of the wasm libraries (tools/web/build-deps.sh)")

# The entry of one source package for this emscripten; the newest Debian version when older
# entries are kept beside it.
function(velomir_web_entry var source)
  file(GLOB entries LIST_DIRECTORIES true "${VELOMIR_WEB_DEPS}/${source}-*-${EMSCRIPTEN_VERSION}")
  list(FILTER entries EXCLUDE REGEX "\\.(staging|tmp)")
  if(NOT entries)
    message(FATAL_ERROR "No wasm build of ${source} for emscripten ${EMSCRIPTEN_VERSION} in "
                        "${VELOMIR_WEB_DEPS}: run tools/web/build-deps.sh")
  endif()
  list(SORT entries COMPARE NATURAL ORDER DESCENDING)
  list(GET entries 0 entry)
  set(${var} "${entry}" PARENT_SCOPE)
endfunction()

# An imported target over static libraries of one entry, in link order.
function(velomir_web_library target source)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEPS;DEFINES" ${ARGN})
  velomir_web_entry(entry ${source})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(includes "${entry}/include")
  foreach(sub ${ARG_INCLUDES})
    list(APPEND includes "${entry}/include/${sub}")
  endforeach()
  set(libs)
  foreach(lib ${ARG_LIBS})
    list(APPEND libs "${entry}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_LIBRARIES "${libs};${ARG_DEPS}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

velomir_web_library(ZLIB::ZLIB zlib LIBS z)
velomir_web_library(SQLite::SQLite3 sqlite3 LIBS sqlite3)
velomir_web_library(velomir_bullet bullet INCLUDES bullet LIBS BulletDynamics BulletCollision LinearMath)
velomir_web_library(Freetype::Freetype freetype INCLUDES freetype2 LIBS freetype DEPS ZLIB::ZLIB)
velomir_web_library(velomir_web_ogg libogg LIBS ogg)
velomir_web_library(velomir_web_vorbis libvorbis LIBS vorbisenc vorbisfile vorbis DEPS velomir_web_ogg)
velomir_web_library(velomir_web_flac flac LIBS FLAC DEPS velomir_web_ogg)
velomir_web_library(velomir_web_opus opus INCLUDES opus LIBS opus)
velomir_web_library(PkgConfig::SNDFILE libsndfile LIBS sndfile
  DEPS velomir_web_flac velomir_web_vorbis velomir_web_opus velomir_web_ogg)
velomir_web_library(PkgConfig::TINYXML2 tinyxml2 LIBS tinyxml2)
velomir_web_library(velomir_web_fmt fmtlib LIBS fmt)
velomir_web_library(spdlog::spdlog spdlog LIBS spdlog DEPS velomir_web_fmt
  DEFINES SPDLOG_COMPILED_LIB SPDLOG_FMT_EXTERNAL)
velomir_web_library(PkgConfig::RUBBERBAND rubberband LIBS rubberband)
velomir_web_library(SDL2::SDL2 libsdl2 INCLUDES SDL2 LIBS SDL2)

# The header-only libraries come from the installed Debian packages. /usr/include itself must not
# reach emcc (its C library headers are glibc's), so each is seen through a folder of its own.
set(velomir_web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${velomir_web_headers})
foreach(dir glm nlohmann CLI stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: the web build takes it from the Debian package")
  endif()
  if(NOT IS_SYMLINK ${velomir_web_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${velomir_web_headers}/${dir} SYMBOLIC)
  endif()
endforeach()
foreach(target glm::glm nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${velomir_web_headers}
                                             INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${velomir_web_headers})
endforeach()
add_library(velomir_stb INTERFACE)
target_include_directories(velomir_stb SYSTEM INTERFACE ${velomir_web_headers}/stb)

# The C++20 library parts Emscripten's libc++ 13 lacks or keeps under another name, ahead of it.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/libcxx13)

# No threads in the browser: the work that runs on threads on the desktop runs in slices there.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
# WebGL 2 comes with emscripten's own GL library: no loader.
add_library(velomir_gl INTERFACE)

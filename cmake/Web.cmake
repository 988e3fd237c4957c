# The page: velomir.js and velomir.wasm, the asset package and the page shell, all in
# ${CMAKE_BINARY_DIR}/site, which tools/web/serve.mjs serves as it stands.
set(VELOMIR_SITE ${CMAKE_BINARY_DIR}/site)

# The generator and the book pages are native programs: the page ships what the native release build
# made. The game finds both folders at the paths it was built with, inside the page's file system.
set(VELOMIR_NATIVE_ASSETS ${CMAKE_SOURCE_DIR}/build/release/assets CACHE PATH
    "The native build's generated assets, packaged into the page")
set(VELOMIR_PAGE_GENERATED_ASSETS /velomir-assets/generated)
set(VELOMIR_PAGE_SOURCE_ASSETS /velomir-assets/source)

# The frame loop sleeps at the end of each presented frame until the browser's next animation frame
# (Host::EndFrame); only the functions on that call chain are instrumented for it.
# OFF only to measure what ASYNCIFY costs (size, headless speed): such a page cannot show the game.
option(VELOMIR_WEB_ASYNCIFY "Yield to the browser at the end of each presented frame (ASYNCIFY)" ON)
set(VELOMIR_WEB_OPT -O2 CACHE STRING "Optimisation of the wasm (compile and link)")

# Exceptions are caught in the browser as on the desktop (the command line's refusals, data loaders).
# No wasm tail calls: ASYNCIFY cannot instrument them, so no coroutine hands over to another
# directly (platform/core/SceneBuild.h).
add_compile_options(${VELOMIR_WEB_OPT} -fexceptions)
add_link_options(${VELOMIR_WEB_OPT} -fexceptions)
# libc++ 13 keeps the coroutine types under std::experimental (cmake/libcxx13/coroutine).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# emcc's JavaScript optimiser runs under node with Debian's acorn, which a node from elsewhere only
# finds through NODE_PATH (as tools/web/build-deps.sh does).
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

function(velomir_web_page target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELOMIR_SITE})
  target_link_options(${target} PRIVATE
    -sDISABLE_EXCEPTION_CATCHING=0
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    # The page shell (tools/web/shell.html) sets up Module before velomir.js runs and starts nothing
    # until the asset package is in.
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS])
  # The browser side of the web host: every JavaScript library in its folder.
  file(GLOB host_libraries CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/host/web/*.js)
  foreach(library ${host_libraries})
    target_link_options(${target} PRIVATE "SHELL:--js-library ${library}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${library})
  endforeach()
  if(VELOMIR_WEB_ASYNCIFY)
    set(only ${CMAKE_SOURCE_DIR}/src/platform/host/web/asyncify-only.txt)
    target_link_options(${target} PRIVATE
      -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT "-sASYNCIFY_IMPORTS=[velomir_wait_frame,invoke_*]"
      -sASYNCIFY_ONLY=@${only}
      # What the unwound frames keep while the browser draws: the game loops hold many locals.
      -sASYNCIFY_STACK_SIZE=65536)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${only})
  endif()

  set(VELOMIR_WEB_FONT /usr/share/fonts/truetype/wqy/wqy-microhei.ttc CACHE FILEPATH
      "The font the page ships (fonts-wqy-microhei)")
  if(NOT EXISTS ${VELOMIR_WEB_FONT})
    message(FATAL_ERROR "${VELOMIR_WEB_FONT} is missing (apt-get install fonts-wqy-microhei)")
  endif()
  # One package of every asset, loaded before the game starts (the loading bar's bytes).
  set(package ${VELOMIR_SITE}/velomir.data)
  file(GLOB_RECURSE native_assets CONFIGURE_DEPENDS ${VELOMIR_NATIVE_ASSETS}/*)
  file(GLOB_RECURSE source_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(OUTPUT ${package} ${VELOMIR_SITE}/velomir-data.js
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELOMIR_SITE}
    COMMAND ${Python3_EXECUTABLE} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${package}
      --preload ${VELOMIR_NATIVE_ASSETS}@${VELOMIR_PAGE_GENERATED_ASSETS}
                ${CMAKE_SOURCE_DIR}/assets@${VELOMIR_PAGE_SOURCE_ASSETS}
      # The CJK font the desktop finds among the system's fonts, at the same place.
                ${VELOMIR_WEB_FONT}@${VELOMIR_WEB_FONT}
      # The scores only feed the generator.
      --exclude ${CMAKE_SOURCE_DIR}/assets/scores
      --js-output=${VELOMIR_SITE}/velomir-data.js
    DEPENDS ${native_assets} ${source_assets} ${VELOMIR_WEB_FONT}
    COMMENT "Packaging the page's assets"
    VERBATIM)
  # The page shell as the site's index.
  add_custom_command(OUTPUT ${VELOMIR_SITE}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tools/web/shell.html ${VELOMIR_SITE}/index.html
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/shell.html
    VERBATIM)
  add_custom_target(velomir_web_assets ALL DEPENDS ${package} ${VELOMIR_SITE}/index.html)
endfunction()

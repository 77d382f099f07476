# The browser build: the game compiled to WebAssembly with Debian's
# emscripten, drawn with the same GL ES 3.0 renderer on WebGL2, and the
# platform's browser bindings (src/*/web/) in place of the desktop ones that
# need SDL, SQLite, libcurl or D-Bus. Only the game target is built: the page
# (zembrick.html), its script, the module and the packed data.
#
# Emscripten searches its own sysroot only, and the Debian header-only
# packages' imported targets add -isystem /usr/include, which breaks every
# compile: their headers come through a folder of links instead.

set(ZEM_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${ZEM_WEB_INCLUDE})
foreach(dir nlohmann glm toml++ stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "the browser build needs /usr/include/${dir} (./setup.sh web installs it)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${ZEM_WEB_INCLUDE}/${dir} SYMBOLIC)
endforeach()

add_library(zem_web_headers INTERFACE)
# web/include: <epoxy/gl.h> as the browser's GLES3 header, for the renderers.
target_include_directories(zem_web_headers SYSTEM INTERFACE ${ZEM_WEB_INCLUDE} ${ZEM_WEB_INCLUDE}/stb
                           ${CMAKE_SOURCE_DIR}/src/engine/backends/web/include)
target_compile_options(zem_web_headers INTERFACE -fwasm-exceptions)
target_link_options(zem_web_headers INTERFACE -fwasm-exceptions)

# Sources of some folders (with their subfolders, the web/ ones included),
# without the desktop-only files named.
function(zem_web_sources out)
  cmake_parse_arguments(ARG "" "" "DIRS;SKIP" ${ARGN})
  set(srcs)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  foreach(skip ${ARG_SKIP})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${skip})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(zem_web_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;SKIP;DEPS" ${ARGN})
  zem_web_sources(srcs DIRS ${ARG_DIRS} SKIP ${ARG_SKIP})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC zem_web_headers ${ARG_DEPS})
endfunction()

zem_web_library(zem_engine
  DIRS src/engine/core src/engine/physics src/engine/anim src/engine/ui src/engine/app src/engine/render src/engine/sound)

zem_web_library(zem_content DIRS src/content DEPS zem_engine)

# The desktop's store (SQLite), HTTP (libcurl), location (GeoClue), local
# server (processes), XML reader (pugixml) and room client's transport
# (Beast over sockets) give way to src/platform/web (the rooms over the
# page's WebSocket). JPEG (libturbojpeg) is stb's there (src/platform/web/JpegWeb.cpp).
# Video recording is the page's media recorder (src/platform/web/WebVideoRecorder)
# instead of FFmpeg; reminders (systemd timers) stay unbound there, which the
# game reads as unavailable. The social network is the desktop's binding with
# the login's return (a popup and social-done.html instead of a local port and
# xdg-open) and the secret store (the page's storage) of src/platform/web.
zem_web_library(zem_platform DIRS src/platform
  SKIP src/platform/SettingsStore.cpp src/platform/Http.cpp src/platform/GeoClueLocation.cpp
       src/platform/LocalServer.cpp src/platform/PlayerData.cpp src/platform/XmlTreePugi.cpp
       src/platform/RoomClient.cpp src/platform/FfmpegVideoRecorder.cpp src/platform/SystemdReminders.cpp
       src/platform/SocialLoginLoopback.cpp src/platform/LoopbackRedirect.cpp src/platform/SecretStore.cpp
       src/platform/Jpeg.cpp
  DEPS zem_engine)

# The autopilot, recordings and the level lint are tools: not in the page.
zem_web_library(zem_game
  DIRS src/game/base src/game/world src/game/hero src/game/progression src/game/online
       src/game/presentation src/game/services src/game/screens
  DEPS zem_engine zem_content zem_platform)
file(GLOB ZEM_GAME_TOP CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/game/*.cpp)
target_sources(zem_game PRIVATE ${ZEM_GAME_TOP})

# The renderers are the desktop's; window, input, text and sound are the
# browser's.
zem_web_library(zem_backends DIRS src/engine/backends
  SKIP src/engine/backends/SdlDriver.cpp src/engine/backends/SdlInput.cpp src/engine/backends/SdlSoundDevice.cpp
       src/engine/backends/SdlWindow.cpp src/engine/backends/TextShaper.cpp
  DEPS zem_engine)

add_executable(zembrick ${CMAKE_SOURCE_DIR}/apps/web/WebMain.cpp)
target_link_libraries(zembrick PRIVATE zem_game zem_backends)
set(ZEM_WEB_SITE ${CMAKE_BINARY_DIR}/site)
set_target_properties(zembrick PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${ZEM_WEB_SITE})
set(ZEM_WEB_DATA ${CMAKE_SOURCE_DIR}/data)
# The data the game reads, packed into zembrick.data; the renderer's demo
# scene and the scripts that write the data stay out.
target_link_options(zembrick PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString -lwebsocket.js
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  "SHELL:--preload-file ${ZEM_WEB_DATA}@/data"
  # (options given twice are merged by CMake unless grouped)
  "SHELL:--exclude-file ${ZEM_WEB_DATA}/demo" "SHELL:--exclude-file *.py" "SHELL:--exclude-file *.md")
# The game's sounds (tools/sounds/make_sounds.py, as the desktop build makes
# them) packed under /sounds; without the tools the page plays the built-in
# synthesised clips.
find_program(ZEM_WEB_PYTHON python3)
find_program(ZEM_WEB_FLUIDSYNTH fluidsynth)
find_program(ZEM_WEB_SOX sox)
set(ZEM_WEB_FONT "")
foreach(f /usr/share/sounds/sf2/FluidR3_GM.sf2 /usr/share/sounds/sf2/default-GM.sf2 /usr/share/sounds/sf2/TimGM6mb.sf2)
  if(NOT ZEM_WEB_FONT AND EXISTS ${f})
    set(ZEM_WEB_FONT ${f})
  endif()
endforeach()
if(ZEM_WEB_PYTHON AND ZEM_WEB_FLUIDSYNTH AND ZEM_WEB_SOX AND ZEM_WEB_FONT)
  set(ZEM_WEB_SOUNDS ${CMAKE_BINARY_DIR}/sounds)
  add_custom_command(OUTPUT ${ZEM_WEB_SOUNDS}/.made
    COMMAND ${ZEM_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/tools/sounds/make_sounds.py --out ${ZEM_WEB_SOUNDS} --font ${ZEM_WEB_FONT}
    COMMAND ${CMAKE_COMMAND} -E touch ${ZEM_WEB_SOUNDS}/.made
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/sounds/make_sounds.py
    COMMENT "Making the game's sounds"
    VERBATIM)
  add_custom_target(zem_web_sounds DEPENDS ${ZEM_WEB_SOUNDS}/.made)
  add_dependencies(zembrick zem_web_sounds)
  set_property(TARGET zembrick APPEND PROPERTY LINK_DEPENDS ${ZEM_WEB_SOUNDS}/.made)
  # (the file packager leaves the hidden stamp out)
  target_link_options(zembrick PRIVATE "SHELL:--preload-file ${ZEM_WEB_SOUNDS}@/sounds")
else()
  message(WARNING "fluidsynth, sox or a General MIDI sound font is missing: the page plays the built-in "
                  "synthesised sounds (apt-get install fluidsynth fluid-soundfont-gm sox libsox-fmt-all)")
endif()
# The page itself is written by hand (apps/web/index.html) and loads zembrick.js;
# social-done.html is the social login's return page.
add_custom_command(TARGET zembrick POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/apps/web/index.html ${ZEM_WEB_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/apps/web/social-done.html ${ZEM_WEB_SITE}/social-done.html
  VERBATIM)

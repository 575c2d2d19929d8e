# The browser build's third-party libraries. Emscripten's ports would download their sources,
# which these machines cannot do, so the build takes pinned upstream archives from PP_WEB_DEPS
# (by default ../shared/web-deps beside the project), checks each against SHA256SUMS, and builds
# each once into a cache outside the tree keyed by its checksum. Only this recipe lives here.

# The folder is remembered, so a rebuild that configures again finds it without the variable.
if(DEFINED ENV{PP_WEB_DEPS})
  set(PP_WEB_DEPS "$ENV{PP_WEB_DEPS}" CACHE PATH "Folder of the browser build's source archives" FORCE)
elseif(NOT PP_WEB_DEPS)
  get_filename_component(pp_default_deps "${PROJECT_SOURCE_DIR}/../shared/web-deps" ABSOLUTE)
  set(PP_WEB_DEPS "${pp_default_deps}" CACHE PATH "Folder of the browser build's source archives")
endif()
if(DEFINED ENV{XDG_CACHE_HOME})
  set(pp_web_cache "$ENV{XDG_CACHE_HOME}/playground-peril/web-deps")
else()
  set(pp_web_cache "$ENV{HOME}/.cache/playground-peril/web-deps")
endif()

if(NOT EXISTS "${PP_WEB_DEPS}/SHA256SUMS")
  message(FATAL_ERROR "web build: no SHA256SUMS in ${PP_WEB_DEPS}; point PP_WEB_DEPS at the folder "
                      "holding the libraries' source archives")
endif()
file(STRINGS "${PP_WEB_DEPS}/SHA256SUMS" pp_web_sums)

# Sets <var> to the checked checksum of the archive named <name>; stops on any mismatch.
function(pp_web_archive var name)
  set(expected "")
  foreach(line IN LISTS pp_web_sums)
    if(line MATCHES "^([0-9a-f]+)[ \t]+\\*?(.+)$" AND CMAKE_MATCH_2 STREQUAL name)
      set(expected ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(expected STREQUAL "")
    message(FATAL_ERROR "web build: ${name} is not listed in ${PP_WEB_DEPS}/SHA256SUMS")
  endif()
  if(NOT EXISTS "${PP_WEB_DEPS}/${name}")
    message(FATAL_ERROR "web build: ${PP_WEB_DEPS}/${name} is missing")
  endif()
  file(SHA256 "${PP_WEB_DEPS}/${name}" actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "web build: ${name} has checksum ${actual}, SHA256SUMS says ${expected}")
  endif()
  set(${var} ${expected} PARENT_SCOPE)
endfunction()

function(pp_web_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "web build: ${what} failed:\n${out}")
  endif()
endfunction()

set(pp_web_cflags "-O2 -ffp-contract=off")

# Builds archive <name> into <cache>/<sha> unless that prefix is already complete, and sets
# <var> to the prefix. kind is CMAKE (options follow) or SQLITE. Builds under a lock, so two
# trees configuring at once build a library once.
function(pp_web_dep var name kind)
  pp_web_archive(sha ${name})
  set(prefix "${pp_web_cache}/${sha}")
  set(${var} "${prefix}" PARENT_SCOPE)
  file(MAKE_DIRECTORY "${pp_web_cache}")
  file(LOCK "${pp_web_cache}/${sha}.lock" GUARD FUNCTION TIMEOUT 3600)
  if(EXISTS "${prefix}/.complete")
    return()
  endif()
  message(STATUS "web build: building ${name} into ${prefix} (once)")
  set(work "${pp_web_cache}/${sha}.work")
  file(REMOVE_RECURSE "${work}" "${prefix}")
  file(MAKE_DIRECTORY "${work}/src")
  pp_web_run("unpacking ${name}" ${CMAKE_COMMAND} -E tar xf "${PP_WEB_DEPS}/${name}"
             WORKING_DIRECTORY "${work}/src")
  file(GLOB top LIST_DIRECTORIES true "${work}/src/*")
  if(kind STREQUAL "SQLITE")
    file(MAKE_DIRECTORY "${prefix}/include" "${prefix}/lib")
    pp_web_run("compiling ${name}" ${CMAKE_C_COMPILER} -O2 -ffp-contract=off -DSQLITE_THREADSAFE=0
               -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -c "${top}/sqlite3.c"
               -o "${work}/sqlite3.o")
    pp_web_run("archiving ${name}" ${CMAKE_AR} rcs "${prefix}/lib/libsqlite3.a" "${work}/sqlite3.o")
    file(COPY "${top}/sqlite3.h" "${top}/sqlite3ext.h" DESTINATION "${prefix}/include")
  else()
    pp_web_run("configuring ${name}" ${CMAKE_COMMAND} -S "${top}" -B "${work}/build" -G Ninja
               "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}" -DCMAKE_BUILD_TYPE=Release
               "-DCMAKE_C_FLAGS_RELEASE=${pp_web_cflags}" "-DCMAKE_CXX_FLAGS_RELEASE=${pp_web_cflags}"
               "-DCMAKE_INSTALL_PREFIX=${prefix}" -DBUILD_SHARED_LIBS=OFF ${ARGN})
    pp_web_run("building ${name}" ${CMAKE_COMMAND} --build "${work}/build" -j 6)
    pp_web_run("installing ${name}" ${CMAKE_COMMAND} --install "${work}/build")
  endif()
  file(REMOVE_RECURSE "${work}")
  file(TOUCH "${prefix}/.complete")
endfunction()

pp_web_dep(pp_web_sdl2 SDL2-2.26.5.tar.gz CMAKE -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
pp_web_dep(pp_web_freetype freetype-2.12.1.tar.gz CMAKE -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON
           -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
pp_web_dep(pp_web_ttf SDL2_ttf-2.20.1.tar.gz CMAKE -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
           -DSDL2TTF_SAMPLES=OFF "-DSDL2_DIR=${pp_web_sdl2}/lib/cmake/SDL2"
           "-DFREETYPE_LIBRARY=${pp_web_freetype}/lib/libfreetype.a"
           "-DFREETYPE_INCLUDE_DIR_ft2build=${pp_web_freetype}/include/freetype2"
           "-DFREETYPE_INCLUDE_DIR_freetype2=${pp_web_freetype}/include/freetype2")
pp_web_dep(pp_web_bullet bullet3-3.24.tar.gz CMAKE -DBUILD_DEMOS=OFF -DBUILD_EXTRAS=OFF
           -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF
           -DBUILD_BULLET2_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON
           -DUSE_DOUBLE_PRECISION=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF)
pp_web_dep(pp_web_recast recastnavigation-e75adf8.tar.gz CMAKE -DRECASTNAVIGATION_DEMO=OFF
           -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF)
pp_web_dep(pp_web_sqlite sqlite-autoconf-3520000.tar.gz SQLITE)

# The targets the engine links, under the names the desktop's packages give them. Emscripten's
# sysroot carries SDL 1.2's SDL.h and SDL_ttf.h, so SDL2's folders come first.
function(pp_web_import target)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;DEPS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}")
  set(libs "")
  foreach(lib IN LISTS arg_LIBS)
    if(NOT EXISTS "${lib}")
      message(FATAL_ERROR "web build: ${lib} is missing; remove its cache folder to rebuild it")
    endif()
    list(APPEND libs "${lib}")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs};${arg_DEPS}")
endfunction()

pp_web_import(SDL2::SDL2 INCLUDES "${pp_web_sdl2}/include/SDL2" LIBS "${pp_web_sdl2}/lib/libSDL2.a")
pp_web_import(pp_web_freetype_lib INCLUDES "${pp_web_freetype}/include/freetype2"
              LIBS "${pp_web_freetype}/lib/libfreetype.a")
pp_web_import(SDL2_ttf::SDL2_ttf INCLUDES "${pp_web_ttf}/include/SDL2"
              LIBS "${pp_web_ttf}/lib/libSDL2_ttf.a" DEPS "pp_web_freetype_lib;SDL2::SDL2")
pp_web_import(pp_bullet INCLUDES "${pp_web_bullet}/include/bullet"
              LIBS "${pp_web_bullet}/lib/libBulletDynamics.a;${pp_web_bullet}/lib/libBulletCollision.a;${pp_web_bullet}/lib/libLinearMath.a")
pp_web_import(pp_recast INCLUDES "${pp_web_recast}/include/recastnavigation"
              LIBS "${pp_web_recast}/lib/libDetourCrowd.a;${pp_web_recast}/lib/libDetourTileCache.a;${pp_web_recast}/lib/libDetour.a;${pp_web_recast}/lib/libRecast.a")
pp_web_import(SQLite::SQLite3 INCLUDES "${pp_web_sqlite}/include" LIBS "${pp_web_sqlite}/lib/libsqlite3.a")
# Emscripten's OpenAL plays through Web Audio; it is a link flag, not a library file.
add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_LIBRARIES "-lopenal")

# Header-only libraries from Debian's packages: only their own folders, never all of /usr/include.
find_path(pp_glm_dir glm/glm.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
find_path(pp_json_dir nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH
          REQUIRED)
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH
          REQUIRED)
set(pp_web_headers "${CMAKE_BINARY_DIR}/web-headers")
foreach(pair "glm;${pp_glm_dir}/glm" "nlohmann;${pp_json_dir}/nlohmann" "tweeny;${TWEENY_INCLUDE_DIR}/tweeny")
  list(GET pair 0 name)
  list(GET pair 1 dir)
  file(MAKE_DIRECTORY "${pp_web_headers}")
  file(CREATE_LINK "${dir}" "${pp_web_headers}/${name}" SYMBOLIC)
endforeach()
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${pp_web_headers}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                                              "${pp_web_headers}")
add_library(pp_tweeny INTERFACE)
target_include_directories(pp_tweeny SYSTEM INTERFACE "${pp_web_headers}")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/web/compat")
add_compile_options(-Wno-deprecated-experimental-coroutine)

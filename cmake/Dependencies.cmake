# Every dependency is a Debian package; scripts/install-deps.sh installs the missing ones.
# The browser build builds its own from pinned source archives instead.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDeps.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(OpenAL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PNG REQUIRED)

pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# Debian's BulletConfig.cmake is broken; the pkg-config module is not.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(pp_bullet INTERFACE)
target_link_libraries(pp_bullet INTERFACE PkgConfig::BULLET)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
find_library(DETOUR_TILECACHE_LIB DetourTileCache REQUIRED)
add_library(pp_recast INTERFACE)
target_include_directories(pp_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(pp_recast INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_TILECACHE_LIB} ${DETOUR_LIB}
                                          ${RECAST_LIB})

find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
add_library(pp_tweeny INTERFACE)
target_include_directories(pp_tweeny SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})

if(PP_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
  include(GoogleTest)
endif()
if(PP_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()

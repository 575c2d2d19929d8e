# The headers almost every source of the game parses: the standard library's common ones, and the
# JSON and GLM headers that come in with the engine's core. Each library parses them once, into a
# precompiled header of its own. The browser build keeps to plain compiles.
set(pp_common_headers
  <nlohmann/json.hpp> <glm/glm.hpp> <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio>
  <cstdlib> <cstring> <filesystem> <fstream> <functional> <map> <memory> <optional> <set>
  <sstream> <string> <string_view> <thread> <unordered_map> <vector>)

function(pp_precompile target)
  if(NOT EMSCRIPTEN)
    target_precompile_headers(${target} PRIVATE ${pp_common_headers} ${ARGN})
  endif()
endfunction()

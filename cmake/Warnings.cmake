# One warning set for every target of the project.
function(pp_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
                                           -Wformat=2)
  # g++ 12 at -O3 reports overlapping copies inside libstdc++'s `"text" + std::string` (GCC bugs
  # 105329 and 105651, mended in g++ 13): a false alarm, silenced for those versions only.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # Emscripten's inline JavaScript names its arguments $0, $1...
  if(EMSCRIPTEN)
    target_compile_options(${target} PRIVATE -Wno-dollar-in-identifier-extension)
  endif()
endfunction()

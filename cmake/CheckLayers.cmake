# Fails when a source file includes a header of a layer above its own:
# platform/ knows nothing above it, framework/ knows no feature nor app/,
# features/ never include app/. Test-support folders (testing/) may reach up.
# Run as: cmake -DROOT=<source tree> -P CheckLayers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(forbidden_platform framework app features server)
set(forbidden_framework app features)
set(forbidden_features app)

set(violations "")
foreach(layer platform framework features)
  file(GLOB_RECURSE files ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(file ${files})
    file(RELATIVE_PATH rel ${ROOT} ${file})
    if(rel MATCHES "(^|/)testing/")
      continue()
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      foreach(up ${forbidden_${layer}})
        if(line MATCHES "#[ \t]*include[ \t]*[\"<]${up}/")
          string(STRIP "${line}" line)
          list(APPEND violations "${rel}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${count} include(s) point up a layer:\n  ${text}")
endif()
message(STATUS "every include points down")

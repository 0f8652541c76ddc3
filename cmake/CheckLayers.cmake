# Fails when a source file includes a header its folder may not reach
# (docs/architecture.md, "Layers" and "Rooms"). Every include names its
# header from the source root ("platform/ui/View.h"): a bare or relative
# name ("View.h", "../ui/View.h") is refused too, since it hides which
# layer it reaches.
# Run as: cmake -DROOT=<source tree> -P CheckLayers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# What each folder may include, lowest first: its own folder and those
# below it. A file takes the line of the longest folder that holds it.
# The platform's floors and the framework's rooms are layers of their own.
# The shell room (what screens ask of the application delegate) lies low so
# every room may reach the delegate; the build settings lie on top, as they
# configure the rooms below.
set(zv_layer_rules
  "platform/foundation : platform/foundation"
  "platform/ui         : platform/foundation platform/ui"
  "platform/services   : platform/foundation platform/ui platform/services"
  "platform/render     : platform/foundation platform/ui platform/services platform/render"
  "framework/store     : platform framework/store"
  "framework/shell     : platform framework/store framework/shell"
  "framework/content   : platform framework/store framework/shell framework/content"
  "framework/location  : platform framework/store framework/shell framework/content framework/location"
  "framework/images    : platform framework/store framework/shell framework/content framework/location framework/images"
  "framework/helpers   : platform framework/store framework/shell framework/content framework/location framework/images framework/helpers"
  "framework/social    : platform framework/store framework/shell framework/content framework/location framework/images framework/helpers framework/social"
  "framework/screens   : platform framework/store framework/shell framework/content framework/location framework/images framework/helpers framework/social framework/screens"
  "framework/media     : platform framework/store framework/shell framework/content framework/location framework/images framework/helpers framework/social framework/screens framework/media"
  "framework/settings  : platform framework/store framework/shell framework/content framework/location framework/images framework/helpers framework/social framework/screens framework/media framework/settings"
  "framework/testing   : platform framework"
  "features            : platform framework features"
  "app                 : platform framework features app"
  "server              : platform/foundation server"
  "testing             : platform/foundation testing"
  "cmd                 : platform framework features app server cmd"
  "fuzz                : platform framework features app server fuzz"
  "bench               : platform framework features app server testing cmd bench"
)
# Test code (a testing/ folder or a *_test.cpp) may also include the stand-in
# server, the shared test support and any folder of its own top-level layer
# (a test of the ui floor may draw with the renderer).
set(zv_test_extras server testing)

# --- no settings below this line

set(zv_folders "")
foreach(rule ${zv_layer_rules})
  string(REGEX MATCH "^([^ :]+) *: *(.*)$" _ "${rule}")
  set(folder "${CMAKE_MATCH_1}")
  string(REPLACE " " ";" allowed "${CMAKE_MATCH_2}")
  list(APPEND zv_folders "${folder}")
  set(zv_allowed_${folder} ${allowed})
endforeach()
# Longest first, so platform/ui wins over platform.
list(SORT zv_folders COMPARE STRING ORDER DESCENDING)

# The rule's folder for a path, or "" for a path no rule names.
function(zv_folder_of path out)
  foreach(folder ${zv_folders})
    if(path MATCHES "^${folder}/")
      set(${out} "${folder}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(zv_allows allowed target out)
  foreach(prefix ${allowed})
    if(target MATCHES "^${prefix}/")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

set(zv_tops "")
foreach(folder ${zv_folders})
  string(REGEX REPLACE "/.*" "" top "${folder}")
  list(APPEND zv_tops "${top}")
endforeach()
list(REMOVE_DUPLICATES zv_tops)

set(violations "")
foreach(top ${zv_tops})
  file(GLOB_RECURSE files ${ROOT}/${top}/*.h ${ROOT}/${top}/*.cpp)
  foreach(file ${files})
    file(RELATIVE_PATH rel ${ROOT} ${file})
    zv_folder_of("${rel}" folder)
    if(NOT folder)
      list(APPEND violations "${rel}: lies in no folder of the layer table")
      continue()
    endif()
    set(allowed ${zv_allowed_${folder}})
    if(rel MATCHES "(^|/)testing/" OR rel MATCHES "_test\\.cpp$")
      list(APPEND allowed ${zv_test_extras} ${top})
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX MATCH "\"([^\"]*)\"" _ "${line}")
      set(target "${CMAKE_MATCH_1}")
      string(STRIP "${line}" shown)
      if(target MATCHES "(^|/)\\.\\.?/" OR NOT target MATCHES "/")
        list(APPEND violations "${rel}: ${shown} (name the header from the source root)")
        continue()
      endif()
      string(REGEX REPLACE "/.*" "" target_top "${target}")
      list(FIND zv_tops "${target_top}" known)
      if(known EQUAL -1)
        continue()  # a library's own header
      endif()
      zv_allows("${allowed}" "${target}" ok)
      if(ok)
        continue()
      endif()
      list(JOIN zv_allowed_${folder} " " may)
      list(APPEND violations "${rel}: ${shown} (${folder} may include only ${may})")
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${count} include(s) break the layers:\n  ${text}")
endif()
message(STATUS "every include points down")

# Fails when a source under DIR includes a header of a Qt module other than Qt Core and Qt DBus
# (<QtGui/QPainter>, <QtWidgets/QWidget>): core links only those two, but every Qt module's
# headers lie under the one include folder, so such an include would compile there.
# Run as: cmake -DDIR=<folder> -DSTAMP=<file> -P CheckCoreIncludes.cmake
file(GLOB_RECURSE sources ${DIR}/*.cpp ${DIR}/*.h)
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Qt[A-Za-z0-9]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"](Qt[A-Za-z0-9]+)/.*" "\\1" module "${line}")
    if(NOT module MATCHES "^Qt(Core|DBus)$")
      string(APPEND found "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "core/ uses only Qt Core and Qt DBus; these include another Qt module:${found}")
endif()
file(TOUCH ${STAMP})

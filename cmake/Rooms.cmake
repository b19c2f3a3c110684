# Rooms: each folder under src/ is one static library whose dependencies on other rooms are
# declared here and nowhere else. A room may include the headers of the rooms it declares (and
# of what those declare); tools/check_layers.py fails the tests on any other include.
#
#   vossa_room(NAME DIR <folder under src> [DEPS room...] [LIBS outside-library...])
#
# The declared graph is written to ${CMAKE_BINARY_DIR}/rooms.txt for the check.
set(VOSSA_ROOMS_FILE ${CMAKE_BINARY_DIR}/rooms.txt)
file(WRITE ${VOSSA_ROOMS_FILE} "")

function(vossa_room name)
  cmake_parse_arguments(ROOM "" "DIR" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${ROOM_DIR}/*.cpp)
  add_library(vossa_${name} STATIC ${sources})
  target_include_directories(vossa_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(vossa_${name} PRIVATE vossa_warnings)
  foreach(dep ${ROOM_DEPS})
    target_link_libraries(vossa_${name} PUBLIC vossa_${dep})
  endforeach()
  if(ROOM_LIBS)
    target_link_libraries(vossa_${name} PUBLIC ${ROOM_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VOSSA_ROOMS ${name})
  set_property(GLOBAL PROPERTY VOSSA_ROOM_DIR_${name} ${ROOM_DIR})
  file(APPEND ${VOSSA_ROOMS_FILE} "${name} ${ROOM_DIR}:${ROOM_DEPS}\n")
endfunction()

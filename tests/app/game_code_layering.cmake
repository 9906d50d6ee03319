# Game code (every folder of src/ but platform, engine, app, labs and autopilot) sees platform/ and game headers
# only. Its include root already leaves engine/ out, but a relative "../engine/..." include would
# still find it, so this reads every include line of the game's sources.
#
#   cmake -DSOURCE_DIR=<checkout>/src -P game_code_layering.cmake
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR='${SOURCE_DIR}' is not a folder")
endif()

file(GLOB folders LIST_DIRECTORIES true "${SOURCE_DIR}/*")
set(checked 0)
set(faults "")
foreach(folder ${folders})
  get_filename_component(leaf "${folder}" NAME)
  if(NOT IS_DIRECTORY "${folder}" OR leaf MATCHES "^(platform|engine|app|labs|autopilot)$")
    continue()
  endif()
  file(GLOB_RECURSE sources "${folder}/*.h" "${folder}/*.hpp" "${folder}/*.inl" "${folder}/*.cpp" "${folder}/*.cc")
  foreach(source ${sources})
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*engine/")
    foreach(line ${includes})
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
      string(STRIP "${line}" line)
      string(APPEND faults "\n  src/${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no game sources found under ${SOURCE_DIR}: the check would prove nothing")
endif()
if(faults)
  message(FATAL_ERROR "game code includes engine headers (reach them through platform/ instead):${faults}")
endif()
message(STATUS "${checked} game source files include nothing of engine/")

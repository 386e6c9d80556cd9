# Build helpers for the layers: declaring them, linking programs with them, and the shared library.

set(DIVERO_INCLUDE_DIRS
  ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/Include
  CACHE INTERNAL "")
set_property(GLOBAL PROPERTY DIVERO_LAYERS "")
set_property(GLOBAL PROPERTY DIVERO_LAYER_GRAPH "")

# divero_layer(<name> DIRS <folder>... [USES <layer>...] [LIBS <lib>...])
# Declares one layer of the graph: every C and C++ source below its folders
# makes one static library, linked with the layers it uses directly (declared
# before it, so the graph cannot loop) and with its system libraries. A layer
# whose folders hold no source yet stands for the layers it uses, so the layers
# above it link as they will once it has sources.
function(divero_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;USES;LIBS" ${ARGN})
  get_property(declared GLOBAL PROPERTY DIVERO_LAYERS)
  set(below ${ARG_USES})
  foreach(used IN LISTS ARG_USES)
    if(NOT used IN_LIST declared)
      message(FATAL_ERROR "Layer ${name} uses ${used}, which is not declared below it")
    endif()
    get_property(used_below GLOBAL PROPERTY DIVERO_LAYER_${used}_BELOW)
    list(APPEND below ${used_below})
  endforeach()
  list(REMOVE_DUPLICATES below)
  set_property(GLOBAL PROPERTY DIVERO_LAYER_${name}_DIRS ${ARG_DIRS})
  set_property(GLOBAL PROPERTY DIVERO_LAYER_${name}_BELOW ${below})
  set_property(GLOBAL PROPERTY DIVERO_LAYER_${name}_LIBS ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY DIVERO_LAYERS ${name})
  string(REPLACE ";" "," dir_list "${ARG_DIRS}")
  string(REPLACE ";" "," below_list "${below}")
  set_property(GLOBAL APPEND_STRING PROPERTY DIVERO_LAYER_GRAPH "${name} ${dir_list} ${below_list}\n")

  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${DIVERO_INCLUDE_DIRS})
    target_link_libraries(${name} INTERFACE ${ARG_USES} ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${DIVERO_INCLUDE_DIRS})
  target_link_libraries(${name} PUBLIC ${ARG_USES} ${ARG_LIBS})
  # A cycle made by an upward hook is scanned often enough for cells that call back down.
  set_target_properties(${name} PROPERTIES LINK_INTERFACE_MULTIPLICITY 3)
endfunction()

# divero_upward_hook(<lower> <upper>)
# <lower> calls functions it declares and <upper> defines. Every program that
# links <lower> then links <upper> after it (a cycle the linker scans again).
# Nothing happens while <upper> has no sources.
function(divero_upward_hook lower upper)
  get_target_property(upper_type ${upper} TYPE)
  get_target_property(lower_type ${lower} TYPE)
  if(upper_type STREQUAL "STATIC_LIBRARY" AND lower_type STREQUAL "STATIC_LIBRARY")
    target_link_libraries(${lower} INTERFACE $<LINK_ONLY:${upper}>)
  endif()
endfunction()

# divero_data_source_hook(<layer> <data source layer>)
# <layer> obtains its driver from a function the data source defines. A test
# program whose layers reach <layer> but not the data source brings the fake
# data source of tests/fakes instead (see divero_link_layers).
function(divero_data_source_hook layer data_source)
  set_property(GLOBAL PROPERTY DIVERO_DATA_SOURCE_USER ${layer})
  set_property(GLOBAL PROPERTY DIVERO_DATA_SOURCE ${data_source})
endfunction()

# The graph as text, one layer a line: "<name> <folders> <every layer below>",
# lists comma-separated; the include-direction test reads it.
function(divero_write_layer_graph file)
  get_property(graph GLOBAL PROPERTY DIVERO_LAYER_GRAPH)
  file(CONFIGURE OUTPUT ${file} CONTENT "${graph}")
endfunction()

# divero_layers_below(<out var> <layer>...): the layers and every layer they use.
function(divero_layers_below out)
  set(all ${ARGN})
  foreach(layer IN LISTS ARGN)
    get_property(below GLOBAL PROPERTY DIVERO_LAYER_${layer}_BELOW)
    list(APPEND all ${below})
  endforeach()
  list(REMOVE_DUPLICATES all)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# divero_link_whole(<target> <static library>): every object of the library,
# also where the library is linked normally through another one.
function(divero_link_whole target library)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARY_OVERRIDE_${library} WHOLE_ARCHIVE)
endfunction()

# divero_link_layers(<target> [<layer>...])
# Links a program with the given layers (every layer when none is given) and
# with a data source where they reach the data-source hook: the fake data
# source of tests/fakes in a test build, else the driver layer.
function(divero_link_layers target)
  set(layers ${ARGN})
  if(NOT layers)
    get_property(layers GLOBAL PROPERTY DIVERO_LAYERS)
  endif()
  target_include_directories(${target} PRIVATE ${DIVERO_INCLUDE_DIRS})

  # The data source comes first on the link line, so that a test naming
  # DSIDriverFactory itself gets the fake's and never the driver layer's too.
  # Test programs keep the fake's factory even when they link the driver layer:
  # the driver's own factory sits alone in its file, and the fake can build the
  # real driver when asked.
  get_property(user GLOBAL PROPERTY DIVERO_DATA_SOURCE_USER)
  get_property(data_source GLOBAL PROPERTY DIVERO_DATA_SOURCE)
  divero_layers_below(reached ${layers})
  if(user AND user IN_LIST reached)
    get_target_property(type ${data_source} TYPE)
    if(TARGET DiveroTestFakes AND NOT target STREQUAL "DiveroTestFakes")
      divero_link_whole(${target} DiveroTestFakes)
    elseif(data_source IN_LIST reached AND type STREQUAL "STATIC_LIBRARY")
      divero_link_whole(${target} ${data_source})
    endif()
  endif()
  target_link_libraries(${target} PRIVATE ${layers})
endfunction()

# divero_add_shared_library(<name> [DATA_SOURCE <static library>])
# Every layer linked whole, only the ODBC entry points exported. The driver
# layer is the data source unless another one (the fake of tests/fakes) takes
# its place.
# The message files (messages/<locale>/*.xml) copied into <locale>/ beside the library, where the driver
# looks when nothing names another folder: a library of any build folder, registered as it stands,
# reads its texts.
function(divero_place_messages_beside name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/messages
       ${PROJECT_SOURCE_DIR}/messages/*.xml)
  set(placed)
  foreach(relative IN LISTS sources)
    set(target_file ${CMAKE_CURRENT_BINARY_DIR}/${relative})
    add_custom_command(OUTPUT ${target_file}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/messages/${relative}
                               ${target_file}
                       DEPENDS ${PROJECT_SOURCE_DIR}/messages/${relative}
                       COMMENT "Placing ${relative} beside lib${name}.so" VERBATIM)
    list(APPEND placed ${target_file})
  endforeach()
  add_custom_target(${name}_messages ALL DEPENDS ${placed})
  add_dependencies(${name} ${name}_messages)
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

function(divero_add_shared_library name)
  cmake_parse_arguments(ARG "" "DATA_SOURCE" "" ${ARGN})
  set(stub ${PROJECT_BINARY_DIR}/generated/${name}_link.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Link unit of lib${name}.so: the code lives in the layer libraries.\n")
  endif()
  add_library(${name} SHARED ${stub})
  set(exports ${PROJECT_SOURCE_DIR}/ODBC/CInterface/exports.map)
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${exports} -Wl,-Bsymbolic -Wl,-z,nodelete)
  # An internal symbol left undefined fails the link here, not the driver
  # manager's load of the library on a user's machine. Sanitizer builds leave
  # their runtime to the executable that loads the library, so they cannot.
  if(NOT DIVERO_SANITIZE AND NOT DIVERO_TSAN AND NOT DIVERO_FUZZ)
    target_link_options(${name} PRIVATE -Wl,-z,defs)
  endif()
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${exports})
  divero_place_messages_beside(${name})
  # The layers' objects themselves, so every layer is in whole and none twice.
  get_property(layers GLOBAL PROPERTY DIVERO_LAYERS)
  if(ARG_DATA_SOURCE)
    get_property(driver GLOBAL PROPERTY DIVERO_DATA_SOURCE)
    list(REMOVE_ITEM layers ${driver})
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${ARG_DATA_SOURCE}>)
  endif()
  foreach(layer IN LISTS layers)
    get_target_property(type ${layer} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      target_sources(${name} PRIVATE $<TARGET_OBJECTS:${layer}>)
    endif()
    get_property(libs GLOBAL PROPERTY DIVERO_LAYER_${layer}_LIBS)
    target_link_libraries(${name} PRIVATE ${libs})
  endforeach()
endfunction()

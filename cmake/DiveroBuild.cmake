# Build helpers shared by every layer and test folder.

set(DIVERO_LAYERS "" CACHE INTERNAL "")
set(DIVERO_INCLUDE_DIRS
  ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/Include
  CACHE INTERNAL "")

# divero_add_layer(<name> DIRS <folder>... [LIBS <lib>...])
# Collects every C and C++ source below the folders into one static library.
function(divero_add_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${DIVERO_INCLUDE_DIRS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set(DIVERO_LAYERS ${DIVERO_LAYERS} ${name} CACHE INTERNAL "")
endfunction()

# The layers as one link group: layers call each other through tables and
# factory functions that a higher layer defines, so the linker rescans them.
function(divero_link_layers target)
  if(DIVERO_LAYERS)
    string(REPLACE ";" "," layer_list "${DIVERO_LAYERS}")
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${layer_list}>")
    foreach(layer IN LISTS DIVERO_LAYERS)
      target_link_libraries(${target} PRIVATE $<TARGET_PROPERTY:${layer},INTERFACE_LINK_LIBRARIES>)
    endforeach()
  endif()
  target_include_directories(${target} PRIVATE ${DIVERO_INCLUDE_DIRS})
endfunction()

# libdiveroodbc.so: every layer linked whole, only the ODBC entry points exported.
function(divero_add_shared_library)
  set(stub ${PROJECT_BINARY_DIR}/generated/diveroodbc_link.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Link unit of libdiveroodbc.so: the code lives in the layer libraries.\n")
  endif()
  add_library(diveroodbc SHARED ${stub})
  set(exports ${PROJECT_SOURCE_DIR}/ODBC/CInterface/exports.map)
  target_link_options(diveroodbc PRIVATE
    -Wl,--version-script=${exports} -Wl,-Bsymbolic -Wl,-z,nodelete)
  set_target_properties(diveroodbc PROPERTIES LINK_DEPENDS ${exports})
  if(DIVERO_LAYERS)
    string(REPLACE ";" "," layer_list "${DIVERO_LAYERS}")
    target_link_libraries(diveroodbc PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer_list}>")
    foreach(layer IN LISTS DIVERO_LAYERS)
      target_link_libraries(diveroodbc PRIVATE $<TARGET_PROPERTY:${layer},INTERFACE_LINK_LIBRARIES>)
    endforeach()
  endif()
endfunction()

# Removes what the last `cmake --install` of a build folder put in place (make uninstall):
#   cmake -DMANIFEST=<build folder>/install_manifest.txt [-DDESTDIR=<folder>] -P DiveroUninstall.cmake
# Every file the manifest lists, below DESTDIR as the install had it (the manifest leaves it out),
# then the folders that held them, deepest first, as far up as the library's own folder and only
# while they are empty: a file someone else put there stays, and so does its folder. The manifest
# goes last, once nothing it lists is left.

if(NOT MANIFEST)
  message(FATAL_ERROR "uninstall: give -DMANIFEST=<build folder>/install_manifest.txt")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "uninstall: no ${MANIFEST}: nothing was installed from that build folder "
                      "(or it was uninstalled already)")
endif()

file(STRINGS "${MANIFEST}" listed)
set(installed "")
foreach(path IN LISTS listed)
  list(APPEND installed "${DESTDIR}${path}")
endforeach()
# The library's folder bounds the folders removed, so that lib/ and the prefix above it are never
# touched; without the library there, the install went elsewhere and nothing is removed.
set(library "")
foreach(path IN LISTS installed)
  if(path MATCHES "/libdiveroodbc\\.so$")
    set(library "${path}")
  endif()
endforeach()
if(NOT library)
  message(FATAL_ERROR "uninstall: ${MANIFEST} lists no libdiveroodbc.so")
endif()
if(NOT EXISTS "${library}")
  message(FATAL_ERROR "uninstall: no ${library}: was it installed with another DESTDIR?")
endif()
get_filename_component(top "${library}" DIRECTORY)

set(folders "")
foreach(path IN LISTS installed)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}")
      message(FATAL_ERROR "uninstall: could not remove ${path} (run as the user who installed it)")
    endif()
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  string(FIND "${folder}/" "${top}/" at)
  while(at EQUAL 0)
    list(APPEND folders "${folder}")
    if(folder STREQUAL top)
      break()
    endif()
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()

# Longest paths first: a folder comes before the folder that holds it.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  file(GLOB left "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing ${folder}/")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
file(REMOVE "${MANIFEST}")

# Stages the web page in a folder: every file of the page's source folder (but hidden
# files, editor backups and *.in templates), the WebAssembly tool as kestrivo.wasm, and a
# service worker written from web/service-worker.js.in with the list of those files and
# a cache name made from a digest of their contents, so that a build with other files
# has another cache and the same files the same one. Files of an earlier staging that
# are not staged now are removed.
# Usage: cmake -DSOURCE=<web folder> -DWASM=<kestrivo.wasm> -DOUT=<folder> -P stage-web.cmake
foreach(variable IN ITEMS SOURCE WASM OUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "stage-web.cmake: ${variable} is not set")
  endif()
  get_filename_component(${variable} "${${variable}}" ABSOLUTE)
endforeach()

file(GLOB names LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
list(FILTER names EXCLUDE REGEX "^\\.|~$|\\.in$")
list(APPEND names kestrivo.wasm)
list(SORT names)
list(FIND names service-worker.js clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SOURCE}/service-worker.js: the build writes that file")
endif()

file(MAKE_DIRECTORY "${OUT}")
file(GLOB earlier LIST_DIRECTORIES false RELATIVE "${OUT}" "${OUT}/*")
list(REMOVE_ITEM earlier ${names} service-worker.js)
list(TRANSFORM earlier PREPEND "${OUT}/")
if(earlier)
  file(REMOVE ${earlier})
endif()

# The digest covers each file's name and contents, as sha256sum lists them, and the
# service worker's own template.
set(template "${SOURCE}/service-worker.js.in")
set(listing "")
set(file_list "")
foreach(name IN LISTS names)
  if(name STREQUAL "kestrivo.wasm")
    set(from "${WASM}")
  else()
    set(from "${SOURCE}/${name}")
  endif()
  file(COPY_FILE "${from}" "${OUT}/${name}" ONLY_IF_DIFFERENT)
  file(SHA256 "${from}" digest)
  string(APPEND listing "${digest}  ${name}\n")
  string(APPEND file_list "'${name}',\n  ")
endforeach()
file(SHA256 "${template}" digest)
string(APPEND listing "${digest}  service-worker.js.in\n")
string(SHA256 digest "${listing}")
string(SUBSTRING "${digest}" 0 16 digest)
string(REGEX REPLACE ",\n  $" "" file_list "${file_list}")
configure_file("${template}" "${OUT}/service-worker.js" @ONLY)

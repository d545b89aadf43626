# Run by cpack on the staged files, before they are packed: Debian keeps manual pages and
# changelogs compressed with `gzip -9n` (-n: no name or time stamp, so the package is the
# same on every build).
find_program(KESTRIVO_GZIP gzip REQUIRED)
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE pages "${staged}/*.[1-9]")
list(FILTER pages INCLUDE REGEX "/man/man[1-9]/[^/]+$")
if(NOT pages)
  message(FATAL_ERROR "no manual page found under ${staged}")
endif()
file(GLOB_RECURSE changelogs "${staged}/*/share/doc/*/changelog" "${staged}/share/doc/*/changelog")
if(NOT changelogs)
  message(FATAL_ERROR "no changelog found under ${staged}")
endif()
foreach(file IN LISTS pages changelogs)
  execute_process(COMMAND "${KESTRIVO_GZIP}" -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

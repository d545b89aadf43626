# Run by cpack on the staged files, before they are packed.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

# cpack makes the folders above the installed files (usr/, usr/share/ ...) with the modes
# of the packer's umask; a package must give them 755 whatever that umask is.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${staged}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

# Debian keeps manual pages and changelogs compressed with `gzip -9n` (-n: no name or
# time stamp, so the package is the same on every build).
find_program(KESTRIVO_GZIP gzip REQUIRED)
file(GLOB_RECURSE pages "${staged}/*.[1-9]")
list(FILTER pages INCLUDE REGEX "/man/man[1-9]/[^/]+$")
if(NOT pages)
  message(FATAL_ERROR "no manual page found under ${staged}")
endif()
file(GLOB_RECURSE changelogs "${staged}/*/share/doc/*/changelog")
if(NOT changelogs)
  message(FATAL_ERROR "no changelog found under ${staged}")
endif()
foreach(file IN LISTS pages changelogs)
  execute_process(COMMAND "${KESTRIVO_GZIP}" -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

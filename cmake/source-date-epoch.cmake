# Included by cpack before it packs (CPACK_PROJECT_CONFIG_FILE). cpack's DEB generator
# stamps every entry of the package with the time in SOURCE_DATE_EPOCH; taking it from
# the commit that the sources come from, not from the clock, makes two packings of one
# commit give the same bytes. A SOURCE_DATE_EPOCH already in the environment wins.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
set(source "${CPACK_KESTRIVO_SOURCE_DIR}")

# In a source archive, git archive has put the commit's time into cmake/commit-time.
file(STRINGS "${source}/cmake/commit-time" stamp LIMIT_COUNT 1)
if(NOT stamp MATCHES "^[0-9]+$")
  # In a checkout, ask git, but only about this tree: sources unpacked inside some other
  # repository must not take that repository's commit.
  set(stamp "")
  find_program(KESTRIVO_GIT git)
  if(KESTRIVO_GIT)
    execute_process(COMMAND "${KESTRIVO_GIT}" -C "${source}" rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(top AND top STREQUAL source)
      execute_process(COMMAND "${KESTRIVO_GIT}" -C "${source}" log -1 --format=%ct
                      OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
endif()

if(stamp MATCHES "^[0-9]+$")
  set(ENV{SOURCE_DATE_EPOCH} "${stamp}")
else()
  message(WARNING "neither git nor cmake/commit-time gives the commit's time: the package "
                  "is stamped with the time of packing; set SOURCE_DATE_EPOCH to repeat it")
endif()

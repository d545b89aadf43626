# The Windows package: one ZIP with kestrivo.exe and the manual as plain text, each at the
# top of the archive's folder. The manual page is set as text by groff when the tool is
# built, with CR LF line ends for the editors of that system.
find_program(KESTRIVO_GROFF groff)
if(NOT KESTRIVO_GROFF)
  message(FATAL_ERROR "groff is needed to set the manual as text (Debian's groff-base)")
endif()
set(KESTRIVO_MANUAL_TEXT ${CMAKE_BINARY_DIR}/kestrivo.txt)
add_custom_command(
  OUTPUT ${KESTRIVO_MANUAL_TEXT}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${KESTRIVO_GROFF} -DPAGE=${PROJECT_SOURCE_DIR}/man/kestrivo.1
          -DTEXT=${KESTRIVO_MANUAL_TEXT} -P ${CMAKE_CURRENT_LIST_DIR}/manual-as-text.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/man/kestrivo.1 ${CMAKE_CURRENT_LIST_DIR}/manual-as-text.cmake
  VERBATIM)
add_custom_target(kestrivo_manual_text ALL DEPENDS ${KESTRIVO_MANUAL_TEXT})

install(TARGETS kestrivo RUNTIME DESTINATION .)
install(FILES ${KESTRIVO_MANUAL_TEXT} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kestrivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME kestrivo-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES ON)
include(CPack)

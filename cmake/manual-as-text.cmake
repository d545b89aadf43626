# Sets the manual page PAGE as plain ASCII text in TEXT, lines ended by CR LF: no bold or
# underline by overstriking, no escape sequences. Run with cmake -P; GROFF is groff.
execute_process(
  COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${PAGE}
  OUTPUT_VARIABLE text
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff could not set ${PAGE} as text")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")

# cmake [-DGROFF=groff] -DINPUT=file -DOUTPUT=file -P manual_text.cmake: OUTPUT is INPUT as a
# Windows text file, CR LF at every line end; with GROFF, INPUT is a manual page rendered first
# as plain UTF-8 text (no bold or underline by overstriking, no terminal escapes).
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-c -P-b -P-u -rHY=0 ${INPUT}
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GROFF} could not render ${INPUT}")
  endif()
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")

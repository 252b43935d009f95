# Compresses one file for installation:
#   cmake -DGZIP=<gzip> -DINPUT=<file> -DOUTPUT=<file.gz> -P gzip_file.cmake
# -9n: best compression, and no name or time stamp in the header, so that the same source always
# gives the same bytes (Debian asks this of compressed manual pages and changelogs).
execute_process(COMMAND ${GZIP} -9n -c ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${GZIP} -9n -c ${INPUT} failed: ${status}")
endif()

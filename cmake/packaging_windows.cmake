# The ZIP for Windows users that `cpack -G ZIP` (or the windows workflow) makes in the windows
# build folder: satsweep.exe, the manual page as text and the copyright file, side by side, all
# text with CR LF line ends.

find_program(SATSWEEP_GROFF groff REQUIRED)
set(windows_docs ${PROJECT_BINARY_DIR}/windows_docs)
file(MAKE_DIRECTORY ${windows_docs})

add_custom_command(
  OUTPUT ${windows_docs}/satsweep.txt
  COMMAND ${CMAKE_COMMAND} -DGROFF=${SATSWEEP_GROFF} -DINPUT=${PROJECT_SOURCE_DIR}/doc/satsweep.1
          -DOUTPUT=${windows_docs}/satsweep.txt -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/satsweep.1 ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
  VERBATIM
)
add_custom_command(
  OUTPUT ${windows_docs}/copyright.txt
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/packaging/copyright
          -DOUTPUT=${windows_docs}/copyright.txt -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
  VERBATIM
)
add_custom_target(satsweep_windows_docs ALL
  DEPENDS ${windows_docs}/satsweep.txt ${windows_docs}/copyright.txt)
install(FILES ${windows_docs}/satsweep.txt ${windows_docs}/copyright.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME satsweep)
set(CPACK_PACKAGE_VENDOR "satsweep maintainers")
set(CPACK_PACKAGE_FILE_NAME satsweep-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The manual page, the files Debian keeps beside every package, and the Debian package that
# `cpack -G DEB` makes in a release build folder. A Windows build makes a ZIP instead.

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_windows.cmake)
  return()
endif()

include(GNUInstallDirs)

set(satsweep_debian_release 1)

# The manual page's title line and the changelog's latest entry both name the version; they are
# written by hand, so a version bump in project() that forgets them stops the configure.
function(satsweep_check_version file pattern)
  file(STRINGS ${file} lines REGEX "${pattern}" LIMIT_COUNT 1)
  if(NOT lines)
    message(FATAL_ERROR "${file} does not name version ${PROJECT_VERSION} (expected: ${pattern})")
  endif()
endfunction()
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
satsweep_check_version(${PROJECT_SOURCE_DIR}/doc/satsweep.1
                       "^\\.TH SATSWEEP 1 .*\"satsweep ${version_pattern}\"")
satsweep_check_version(${PROJECT_SOURCE_DIR}/packaging/changelog
                       "^satsweep \\(${version_pattern}-${satsweep_debian_release}\\) ")

find_program(SATSWEEP_GZIP gzip REQUIRED)
set(gz_dir ${PROJECT_BINARY_DIR}/gz)
file(MAKE_DIRECTORY ${gz_dir})

# satsweep_gzip(SOURCE OUTPUT_NAME): OUTPUT_NAME in ${gz_dir}, compressed as Debian wants it.
function(satsweep_gzip source output_name)
  add_custom_command(
    OUTPUT ${gz_dir}/${output_name}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${SATSWEEP_GZIP} -DINPUT=${source}
            -DOUTPUT=${gz_dir}/${output_name} -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    VERBATIM
  )
endfunction()
satsweep_gzip(${PROJECT_SOURCE_DIR}/doc/satsweep.1 satsweep.1.gz)
satsweep_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog changelog.Debian.gz)
add_custom_target(satsweep_gzipped_docs ALL
  DEPENDS ${gz_dir}/satsweep.1.gz ${gz_dir}/changelog.Debian.gz)
# The example build builds run_example only; `cmake --install` after it needs these files too.
add_dependencies(run_example satsweep_gzipped_docs)

install(FILES ${gz_dir}/satsweep.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${gz_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Release builds get the hardening Debian builds its own packages with: checked string and
# memory functions, stack canaries, and relocations made read-only once bound at start-up.
# Checks only: what the program does is the same.
foreach(target satsweep_platform satsweep_runtime satsweep_formula satsweep_driver satsweep)
  target_compile_options(${target} PRIVATE
    "$<$<CONFIG:Release>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
endforeach()
target_link_options(satsweep PRIVATE "$<$<CONFIG:Release>:LINKER:-z,relro;LINKER:-z,now>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME satsweep)
set(CPACK_PACKAGE_VENDOR "satsweep maintainers")
set(CPACK_PACKAGE_CONTACT "satsweep maintainers <maintainers@satsweep.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decide which boolean formulas in a file can be made true")
set(CPACK_PACKAGE_DESCRIPTION
    "satsweep reads input_date.txt in the working directory, one boolean formula
per line, and decides for every line whether some assignment of 0 and 1 to its
variables makes the formula true. It writes the verdict and the time each
decision took to result.txt beside it.

Formulas use the variables a to z, the constants 0 and 1, the operators +
(or), * (and) and ! (not) and parentheses. The search evaluates hundreds of
assignments at once and prunes whole subtrees of them; a formula that resists
it goes on to a clause-learning search. It uses every CPU of the process's
affinity mask.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${satsweep_debian_release})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The libraries the build needs: each is taken from the system where it is installed, and
# otherwise built here from the upstream tarball that Debian's source package of it ships, checked
# against that tarball's SHA-256.
#
#   satsweep::cadical           the learning search's solver, a static library (always)
#   GTest::gtest_main           the tests (BUILD_TESTING)
#   benchmark::benchmark        the micro-benchmarks (SATSWEEP_BUILD_BENCH)
#
# A cross build finds nothing of the host's and so builds all of them from source, as does a build
# with SATSWEEP_FETCH_DEPENDENCIES on (a cache variable, or set in the environment of the first
# configure).

include(FetchContent)

# Its first value may come from the environment too, so that the presets' workflows can be run
# as they stand on a machine as if it had none of the libraries installed.
set(satsweep_fetch_default OFF)
if("$ENV{SATSWEEP_FETCH_DEPENDENCIES}")
  set(satsweep_fetch_default ON)
endif()
option(SATSWEEP_FETCH_DEPENDENCIES "Build every library from its source, even where it is installed"
       ${satsweep_fetch_default})
set(satsweep_use_system TRUE)
if(CMAKE_CROSSCOMPILING OR SATSWEEP_FETCH_DEPENDENCIES)
  set(satsweep_use_system FALSE)
endif()

set(satsweep_debian_pool "https://deb.debian.org/debian/pool/main")

# satsweep_fetch(NAME TITLE PACKAGE URL SHA256): the tarball downloaded once into the build folder
# (or left there by hand, for a machine without a network), then unpacked by FetchContent. A
# failed download stops the configure with one line that names the Debian package to install
# instead (the leading blank keeps CMake from wrapping it).
function(satsweep_fetch name title package url sha256)
  get_filename_component(tarball_name ${url} NAME)
  set(tarball ${FETCHCONTENT_BASE_DIR}/${tarball_name})
  set(have_it FALSE)
  if(EXISTS ${tarball})
    file(SHA256 ${tarball} existing)
    if(existing STREQUAL sha256)
      set(have_it TRUE)
    endif()
  endif()
  if(NOT have_it)
    message(STATUS "Downloading ${url}")
    file(DOWNLOAD ${url} ${tarball}.part EXPECTED_HASH SHA256=${sha256} STATUS status
         TIMEOUT 120)
    list(GET status 0 code)
    if(NOT code EQUAL 0)
      file(REMOVE ${tarball}.part)
      list(GET status 1 reason)
      message(FATAL_ERROR " ${title} is not installed and its source could not be downloaded "
                          "(${reason}): install the Debian package ${package}")
    endif()
    file(RENAME ${tarball}.part ${tarball})
  endif()
  FetchContent_Declare(${name} URL ${tarball} URL_HASH SHA256=${sha256})
endfunction()

# --- CaDiCaL ------------------------------------------------------------------------------------

if(satsweep_use_system)
  find_path(CADICAL_INCLUDE_DIR cadical.hpp)
  find_library(CADICAL_LIBRARY NAMES libcadical.a)
endif()
if(CADICAL_INCLUDE_DIR AND CADICAL_LIBRARY)
  add_library(satsweep::cadical STATIC IMPORTED)
  set_target_properties(satsweep::cadical PROPERTIES
    IMPORTED_LOCATION ${CADICAL_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${CADICAL_INCLUDE_DIR})
else()
  set(cadical_version 1.5.3)
  satsweep_fetch(cadical CaDiCaL libcadical-dev
    ${satsweep_debian_pool}/c/cadical/cadical_${cadical_version}.orig.tar.gz
    0ff521ed36d57478a8dbc610e0d27536c9d3a2154d859152f33f8733a6dca31e)
  FetchContent_MakeAvailable(cadical)  # no CMakeLists.txt of its own: unpacked only

  # Every file of src/ but the two programs' mains (cadical.cpp, mobical.cpp).
  set(cadical_sources
    analyze arena assume averages backtrack backward bins block ccadical checker clause collect
    compact condition config constrain contract cover decide decompose deduplicate elim ema extend
    external file flags format gates instantiate internal ipasir limit logging lookahead lucky
    message minimize occs options parse phases probe profile proof propagate queue random reap
    reduce rephase report resources restart restore score shrink signal solution solver stats
    subsume terminal ternary tracer transred util var version vivify walk watch)
  list(TRANSFORM cadical_sources PREPEND ${cadical_SOURCE_DIR}/src/)
  list(TRANSFORM cadical_sources APPEND .cpp)
  add_library(satsweep_cadical STATIC ${cadical_sources})
  # What its own configure sets for an optimised build, without the build.hpp it would generate;
  # getc_unlocked and its kin are POSIX only.
  target_compile_definitions(satsweep_cadical PRIVATE
    NBUILD NDEBUG VERSION="${cadical_version}" $<$<BOOL:${WIN32}>:NUNLOCKED>)
  target_compile_options(satsweep_cadical PRIVATE -O3 -w)
  set_target_properties(satsweep_cadical PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF)
  target_include_directories(satsweep_cadical SYSTEM INTERFACE ${cadical_SOURCE_DIR}/src)
  add_library(satsweep::cadical ALIAS satsweep_cadical)
endif()

# --- GoogleTest ---------------------------------------------------------------------------------

if(BUILD_TESTING)
  if(satsweep_use_system)
    find_package(GTest QUIET)
  endif()
  if(NOT GTest_FOUND)
    satsweep_fetch(googletest GoogleTest libgtest-dev
      ${satsweep_debian_pool}/g/googletest/googletest_1.12.1.orig.tar.gz
      81964fe578e9bd7c94dfdb09c8e4d6e6759e19967e397dbea48d1c10e45d0df2)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    FetchContent_MakeAvailable(googletest)
  endif()
endif()

# --- Google Benchmark ---------------------------------------------------------------------------

if(SATSWEEP_BUILD_BENCH)
  if(satsweep_use_system)
    find_package(benchmark QUIET)
  endif()
  if(NOT benchmark_FOUND)
    satsweep_fetch(benchmark "Google Benchmark" libbenchmark-dev
      ${satsweep_debian_pool}/b/benchmark/benchmark_1.7.1.orig.tar.gz
      6430e4092653380d9dc4ccb45a1e2dc9259d581f4866dc0759713126056bc1d7)
    set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
    set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
    set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
    FetchContent_MakeAvailable(benchmark)
  endif()
endif()

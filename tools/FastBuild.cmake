# What keeps a clean build short: unity builds by folder and line-table debug information.
# Each has an option, so that a developer can build without it.
#
# -DQEL_UNITY=OFF        compile every source alone: shows an include that a file lacks but a
#                        neighbour in its chunk brings (scripts/check-syntax does the same for
#                        the files a change touches)
# -DQEL_DEBUG_INFO=full  full debug information (locals, types) instead of line tables
option(QEL_UNITY "Compile the sources of a folder together (unity build)" ON)
set(QEL_UNITY_CHUNK 10 CACHE STRING "Most files of one folder compiled together")
set(QEL_DEBUG_INFO "line" CACHE STRING "Debug information of optimised builds: line or full")
set_property(CACHE QEL_DEBUG_INFO PROPERTY STRINGS line full)

# Line tables are enough for backtraces, profilers and sanitizer reports, at three quarters of
# the compile time and a fraction of the link time of full debug information.
if(QEL_DEBUG_INFO STREQUAL "line")
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    add_compile_options(-g1)
  endif()
elseif(NOT QEL_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "QEL_DEBUG_INFO must be line or full")
endif()

# A type of a file's anonymous namespace used by a test class is reported as if the file
# were a header once the file is included into its chunk.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-Wno-subobject-linkage QEL_HAVE_WNO_SUBOBJECT_LINKAGE)

# Unity builds by folder: the sources of one folder (one package, or one test folder) are
# compiled together in chunks of at most QEL_UNITY_CHUNK files, so the headers they share are
# parsed and their inline code is generated once per chunk instead of once per file. A new file
# only ever meets the files of its own folder in a chunk.
function(qel_unity_groups target)
  if(NOT QEL_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(folders "")
  foreach(source ${sources})
    if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^${CMAKE_BINARY_DIR}/")
      get_filename_component(folder ${source} DIRECTORY)
      string(MAKE_C_IDENTIFIER "${folder}" key)
      list(APPEND folders ${key})
      list(APPEND "files_${key}" ${source})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(key ${folders})
    set(files ${files_${key}})
    list(SORT files)
    list(LENGTH files count)
    math(EXPR chunks "(${count} + ${QEL_UNITY_CHUNK} - 1) / ${QEL_UNITY_CHUNK}")
    set(index 0)
    foreach(source ${files})
      # Files spread evenly over the chunks, in the order of their names.
      math(EXPR chunk "${index} * ${chunks} / ${count}")
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${target}_${key}_${chunk}")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  if(QEL_HAVE_WNO_SUBOBJECT_LINKAGE)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()

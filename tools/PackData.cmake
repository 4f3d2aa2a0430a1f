# Makes the shipped data folder OUTPUT from the source folder SOURCE (cmake -P, at build time):
# every folder whose name ends in ".zip" becomes a zip archive of that name, holding the files
# below it in name order; every other file is copied. OUTPUT is made anew each time.
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE OR NOT OUTPUT)
  message(FATAL_ERROR "PackData.cmake needs -DSOURCE=<data folder> -DOUTPUT=<shipped folder>")
endif()

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")

file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT files)
set(archives "")
foreach(file IN LISTS files)
  # The archive a file belongs to: the first folder of its path named *.zip.
  string(REGEX MATCH "^(([^/]*/)*[^/]*\\.[zZ][iI][pP])/" archive "${file}")
  if(archive)
    string(REGEX REPLACE "/$" "" archive "${archive}")
    list(APPEND archives "${archive}")
    string(LENGTH "${archive}/" prefix)
    string(SUBSTRING "${file}" ${prefix} -1 member)
    string(MAKE_C_IDENTIFIER "${archive}" key)
    list(APPEND members_${key} "${member}")
  else()
    get_filename_component(folder "${OUTPUT}/${file}" DIRECTORY)
    file(COPY "${SOURCE}/${file}" DESTINATION "${folder}")
  endif()
endforeach()

list(REMOVE_DUPLICATES archives)
foreach(archive IN LISTS archives)
  string(MAKE_C_IDENTIFIER "${archive}" key)
  get_filename_component(folder "${OUTPUT}/${archive}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}/${archive}" --format=zip --mtime=2000-01-01 -- ${members_${key}}
    WORKING_DIRECTORY "${SOURCE}/${archive}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not pack ${archive}")
  endif()
endforeach()

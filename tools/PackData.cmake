# Makes the shipped data folder OUTPUT from the source folder SOURCE (cmake -P, at build time):
# every folder whose name ends in ".zip" becomes a zip archive of that name, holding the files
# below it in name order; every other file is copied. GENERATED, when given, is a folder of the
# same form made by the build (the drawn pictures): its files join those of SOURCE, and a file
# of both is an error. OUTPUT is made anew each time.
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE OR NOT OUTPUT)
  message(FATAL_ERROR "PackData.cmake needs -DSOURCE=<data folder> -DOUTPUT=<shipped folder>")
endif()

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
# The archives' members are gathered in one folder beside OUTPUT, packed from there.
set(STAGE "${OUTPUT}.members")
file(REMOVE_RECURSE "${STAGE}")

set(archives "")
foreach(root IN ITEMS "${SOURCE}" "${GENERATED}")
  if(NOT root OR NOT IS_DIRECTORY "${root}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*")
  list(SORT files)
  foreach(file IN LISTS files)
    # The archive a file belongs to: the first folder of its path named *.zip.
    string(REGEX MATCH "^(([^/]*/)*[^/]*\\.[zZ][iI][pP])/" archive "${file}")
    if(EXISTS "${STAGE}/${file}" OR (NOT archive AND EXISTS "${OUTPUT}/${file}"))
      message(FATAL_ERROR "${file} is both in ${SOURCE} and made by the build")
    endif()
    if(archive)
      string(REGEX REPLACE "/$" "" archive "${archive}")
      list(APPEND archives "${archive}")
      string(LENGTH "${archive}/" prefix)
      string(SUBSTRING "${file}" ${prefix} -1 member)
      string(MAKE_C_IDENTIFIER "${archive}" key)
      list(APPEND members_${key} "${member}")
      get_filename_component(folder "${STAGE}/${file}" DIRECTORY)
      file(COPY "${root}/${file}" DESTINATION "${folder}")
    else()
      get_filename_component(folder "${OUTPUT}/${file}" DIRECTORY)
      file(COPY "${root}/${file}" DESTINATION "${folder}")
    endif()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES archives)
foreach(archive IN LISTS archives)
  string(MAKE_C_IDENTIFIER "${archive}" key)
  list(SORT members_${key})
  get_filename_component(folder "${OUTPUT}/${archive}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}/${archive}" --format=zip --mtime=2000-01-01 -- ${members_${key}}
    WORKING_DIRECTORY "${STAGE}/${archive}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not pack ${archive}")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGE}")

# The shipped default data: data/ in source form becomes ${QEL_SHIPPED_DATA} in the build folder
# (tools/PackData.cmake: folders named *.zip are packed into archives, other files copied), with
# the pictures the build draws (${QEL_PICTURES}, the same folder form) laid in beside them.
# The target shipped_data remakes it whenever a file below data/ changes, appears or goes.
set(QEL_SHIPPED_DATA "${CMAKE_BINARY_DIR}/data")
set(QEL_PICTURES "${CMAKE_BINARY_DIR}/generated/pictures")
file(GLOB_RECURSE QEL_DATA_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*")
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/shipped_data.stamp"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${CMAKE_SOURCE_DIR}/data" "-DOUTPUT=${QEL_SHIPPED_DATA}"
          "-DGENERATED=${QEL_PICTURES}"
          -P "${CMAKE_SOURCE_DIR}/tools/PackData.cmake"
  COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/shipped_data.stamp"
  DEPENDS ${QEL_DATA_FILES} "${CMAKE_SOURCE_DIR}/tools/PackData.cmake" "${CMAKE_BINARY_DIR}/pictures.stamp"
  COMMENT "Packing the shipped data"
  VERBATIM)
add_custom_target(shipped_data ALL DEPENDS "${CMAKE_BINARY_DIR}/shipped_data.stamp")

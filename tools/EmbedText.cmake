# Writes a C++ source that holds a text file as one constant: cmake -DINPUT=<file>
# -DOUTPUT=<source> -DNAMESPACE=<ns> -DNAME=<constant> -P EmbedText.cmake. The text becomes a raw
# string literal, so it is kept byte for byte.
file(READ "${INPUT}" text)
set(delimiter "qelembed")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the end mark of the literal")
endif()
get_filename_component(source_name "${INPUT}" NAME)
set(content "// Made from ${source_name} by tools/EmbedText.cmake at build time.\n")
string(APPEND content "namespace ${NAMESPACE} {\n\nextern const char* const ${NAME};\n")
string(APPEND content "const char* const ${NAME} = R\"${delimiter}(${text})${delimiter}\";\n\n}  // namespace ${NAMESPACE}\n")
# Written only when it changes, so that a repeated build compiles nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")

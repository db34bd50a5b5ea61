# Configuring the project with a password in TF_CONNECTION_STRING fails at once with the
# run-time refusal's advice, and leaves no copy of the secret in the build folder.
# cmake -DSOURCE=<project> -DSCRATCH=<empty folder to use> -DGENERATOR=<gen> -P <this>

# The run-time refusal's text, from its source, so that both stay the same words.
file(READ ${SOURCE}/src/platform/ado/postgres/postgres_provider.cpp provider)
# Its ";" as a "|" for CMake's lists, and back.
string(REPLACE ";" "|" provider "${provider}")
string(REGEX MATCH "kText =([ \t\r\n]*\"[^\"]*\")+\\|" literal "${provider}")
string(REGEX MATCHALL "\"[^\"]*\"" pieces "${literal}")
set(advice "")
foreach(piece IN LISTS pieces)
  string(REGEX REPLACE "^\"(.*)\"$" "\\1" piece "${piece}")
  string(APPEND advice "${piece}")
endforeach()
string(REPLACE "|" ";" advice "${advice}")
if(NOT advice MATCHES "holds a password")
  message(FATAL_ERROR "no refusal text found in postgres_provider.cpp: '${advice}'")
endif()

foreach(connection
    "Provider=PostgreSQL;Data Source=host=db.example.org dbname=team user=alice password=tf-secret-1"
    "Provider=PostgreSQL;Data Source=host=db password='tf-secret-1 2' user=alice"
    "Provider=PostgreSQL;Data Source=postgresql://alice:tf-secret-1@db.example.org/team")
  file(REMOVE_RECURSE ${SCRATCH})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${SCRATCH} -G ${GENERATOR}
            "-DTF_CONNECTION_STRING=${connection}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps and indents its messages: compare the words.
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  if(result EQUAL 0)
    message(SEND_ERROR "configured with a password: ${connection}")
  endif()
  if(NOT said MATCHES "TF_CONNECTION_STRING: ")
    message(SEND_ERROR "the refusal names no variable: ${said}")
  endif()
  string(FIND "${said}" "${advice}." at)
  if(at EQUAL -1)
    message(SEND_ERROR "without the advice \"${advice}.\": ${said}")
  endif()
  # Refused before any compiler is looked for.
  if(said MATCHES "The CXX compiler identification")
    message(SEND_ERROR "refused only after the project began: ${said}")
  endif()
  file(GLOB_RECURSE written LIST_DIRECTORIES false ${SCRATCH}/*)
  foreach(f IN LISTS written)
    file(STRINGS ${f} leaked REGEX "tf-secret-1")
    if(leaked)
      message(SEND_ERROR "the secret stayed in ${f}: ${leaked}")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})

# A password in the window's connection string (TF_CONNECTION_STRING) would be built into the
# program and its generated sources, where `strings` finds it: the build refuses one as the
# program refuses it at run time (src/platform/ado/postgres/postgres_provider.cpp), with the same
# advice. tests/cmake/connection_password_test.cmake holds the cases.

# The run-time refusal's words, as its box shows them.
set(TF_PASSWORD_ADVICE
    "The connection string holds a password; a password is never stored in the window definition: put it in the password file (~/.pgpass), a service file or the environment (PGPASSWORD).")

# tf_connection_string_has_password(OUT CONNECTION): OUT is TRUE when CONNECTION holds a
# password, in any of the places the program looks: the runtime's own Password or Pwd key, a
# libpq keyword `password=` (quoted or not) or URI parameter `?password=`, or the password of a
# URI's userinfo (postgresql://user:secret@host/db). An empty one ('', "", user:@host) is none,
# as for libpq. Keys are matched without regard to case: a "PASSWORD=" that libpq would reject
# as unknown still holds a secret.
function(tf_connection_string_has_password out connection)
  string(TOLOWER " ${connection}" text)
  # The runtime's ";" between keys, as a "|": a ";" would split CMake's lists.
  string(REPLACE ";" "|" text "${text}")
  set(found FALSE)
  # A key begins the string, a runtime key (after a ";"), a libpq keyword (after a blank, or first
  # in the Data Source after "=" or a quote) or a URI parameter (after "?" or "&"); its value
  # runs to the next blank, ";" or "&".
  set(blank "[ \t\r\n]")
  string(REGEX MATCHALL "[| \t\r\n?&='\"](password|pwd)${blank}*=${blank}*[^| \t\r\n&]*" keys
         "${text}")
  foreach(key IN LISTS keys)
    string(REGEX REPLACE "^.(password|pwd)${blank}*=${blank}*" "" value "${key}")
    if(NOT value STREQUAL "" AND NOT value STREQUAL "''" AND NOT value STREQUAL "\"\"")
      set(found TRUE)
    endif()
  endforeach()
  # libpq's userinfo runs to the first "@" before any "/"; its password follows the first ":".
  if(text MATCHES "postgres(ql)?://[^@/|:]*:[^@/|]+@")
    set(found TRUE)
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tf_refuse_connection_password(VARIABLE): stops the configuration when the cache variable
# VARIABLE holds a password. The value leaves the cache first, so that the build folder keeps no
# copy of the secret either.
function(tf_refuse_connection_password variable)
  tf_connection_string_has_password(has "${${variable}}")
  if(has)
    unset(${variable} CACHE)
    message(FATAL_ERROR "${variable}: ${TF_PASSWORD_ADVICE}")
  endif()
endfunction()

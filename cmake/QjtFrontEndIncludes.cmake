# Run as a script (cmake -DSOURCE_DIR=... -P): fails naming every file of a
# front end (the qjt tool in cli/, the Python module in python/) that
# includes a header of the library's internal folders. A front end stands on
# the public headers (qjt/...), the stream schema the front ends share
# (schema/...) and its own folder's headers; what it needs from the core
# becomes a public function first.
set(qjt_front_ends cli python)
set(qjt_bad_includes)
foreach(front_end IN LISTS qjt_front_ends)
  file(GLOB qjt_sources ${SOURCE_DIR}/${front_end}/*.h ${SOURCE_DIR}/${front_end}/*.cpp)
  foreach(source IN LISTS qjt_sources)
    file(STRINGS ${source} qjt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
    foreach(line IN LISTS qjt_includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" header "${line}")
      if(NOT header MATCHES "^(qjt|schema|${front_end})/")
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        list(APPEND qjt_bad_includes "${shown}: ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(qjt_bad_includes)
  list(JOIN qjt_bad_includes "\n  " listed)
  message(FATAL_ERROR "front ends include internal headers; make what they need public:\n  ${listed}")
endif()

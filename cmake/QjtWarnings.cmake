# Warning flags shared by every target of the project.
function(qjt_set_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${QJT_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${QJT_WERROR}>:-Werror>)
  endif()
endfunction()

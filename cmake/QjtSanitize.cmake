# With QJT_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer for a
# target and, inside this build tree only, for everything that links it (so
# the tests, examples and tools built on the library's objects or the shared
# library are instrumented too). Nothing of it reaches the installed package.
function(qjt_sanitize target)
  if(NOT QJT_SANITIZE)
    return()
  endif()
  set(compile -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  set(link -fsanitize=address,undefined -fno-sanitize-recover=all)
  target_compile_options(${target} PUBLIC "$<BUILD_INTERFACE:${compile}>")
  target_link_options(${target} PUBLIC "$<BUILD_INTERFACE:${link}>")
endfunction()

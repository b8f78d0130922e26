# Makes a locale whose decimal separator is a comma (de_DE.UTF-8) under DIR,
# for the tests that check number spelling is independent of the locale; run
# as the CTest fixture that those tests require, so that they run under a
# plain ctest instead of skipping on machines without such a locale.
# Usage: cmake -DDIR=<directory> -P comma_locale.cmake
if(NOT DIR)
  message(FATAL_ERROR "comma_locale.cmake: DIR is not set")
endif()
set(locale "${DIR}/de_DE.UTF-8")
if(EXISTS "${locale}/LC_NUMERIC")
  return()
endif()
find_program(LOCALEDEF localedef)
if(NOT LOCALEDEF)
  message(FATAL_ERROR "comma_locale.cmake: localedef not found (Debian: libc-bin, locales)")
endif()
file(MAKE_DIRECTORY "${DIR}")
# localedef exits 1 when it only warns; whether the locale was written decides.
execute_process(COMMAND "${LOCALEDEF}" -i de_DE -f UTF-8 "${locale}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT EXISTS "${locale}/LC_NUMERIC")
  message(FATAL_ERROR "comma_locale.cmake: localedef could not make ${locale} (${result}):\n${output}")
endif()

# Every library of qjt, its object libraries included, is compiled to
# position-independent code with everything hidden but what the export
# macros show, so that one compilation serves the shared library, the
# archives and the tests alike.
function(qjt_hide_internals target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Precompiled headers, where they pay. With GCC a precompiled header is large and every file that
# uses it loads all of it (seconds of CPU for the Qt Widgets set), so it only pays in a library
# whose files nearly all include that set anyway: the windows. For the plain C++, the Qt Core logic
# and the tests, loading it cost more than parsing the headers each file includes itself.
# The headers (pch/) add nothing a file must not see: every file still includes what it uses.
# With ccache, set sloppiness=pch_defines,time_macros (as the developers' ccache settings do);
# without it ccache leaves such compiles to the compiler.

set(QUILLBY_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# The standard library, Qt Core and Qt Widgets headers the window files share, for C++ files only.
function(quillby_widgets_precompiled target)
  set(headers
    ${QUILLBY_PCH_DIR}/PchStd.h ${QUILLBY_PCH_DIR}/PchQtCore.h ${QUILLBY_PCH_DIR}/PchQtWidgets.h)
  target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${headers}>")
endfunction()

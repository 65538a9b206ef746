# Warnings are errors in our own code; outside headers come in as system includes.
function(quillby_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Every source and header below DIR (recursively), for a library that owns a whole folder.
function(quillby_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# An executable that belongs in the program folder (nuv, resetlib, relocator).
function(quillby_program_executable target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUILLBY_PROGRAM_DIR} INSTALL_RPATH "$ORIGIN/lib")
endfunction()

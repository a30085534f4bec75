# Installs the build into a scratch prefix and checks that every program and page is there.
string(RANDOM LENGTH 8 tag)
set(prefix "/tmp/qlm-install-${tag}")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f bin/qlmfe bin/qlmue bin/qlmtool share/man/man1/qlmfe.1 share/man/man1/qlmue.1
          share/man/man1/qlmtool.1)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(COMMAND ${prefix}/bin/qlmtool --help RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "usage: qlmtool")
  message(FATAL_ERROR "installed qlmtool does not run: ${rc}")
endif()
file(REMOVE_RECURSE ${prefix})

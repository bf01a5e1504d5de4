# nubo_add_test(name SOURCES a.cpp b.cpp [UI]): a Qt Test executable run by ctest on the
# offscreen platform, each run in a fresh NUBO_HOME (made by the test main).
function(nubo_add_test name)
  cmake_parse_arguments(T "UI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_UI)
    target_link_libraries(${name} PRIVATE nubo_ui nubo_testsupport ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE nubo_engine nubo_testsupport ${T_LIBS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;NUBO_TESTDATA=${NUBO_TESTDATA};QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 600)
endfunction()

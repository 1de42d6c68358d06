# The tone component on the real sound path: TToneGen's images played by the
# ALSA backend into an ALSA file sink of the test's own, and into a private
# PulseAudio null sink whose monitor the test records.
set(_cs_dir ${CMAKE_CURRENT_LIST_DIR}/component_sound)
add_executable(component_file_sink_tests ${_cs_dir}/file_sink_test.cpp)
target_include_directories(component_file_sink_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/alsa)
target_link_libraries(component_file_sink_tests PRIVATE tonegen platform GTest::gtest)
gtest_discover_tests(component_file_sink_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS tsan)

add_executable(component_pulse_tests ${_cs_dir}/pulse_test.cpp)
target_include_directories(component_pulse_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/alsa)
target_link_libraries(component_pulse_tests PRIVATE tonegen platform GTest::gtest_main)
add_test(NAME component_pulse_sink
         COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-pulse.sh $<TARGET_FILE:component_pulse_tests>)
set_tests_properties(component_pulse_sink PROPERTIES TIMEOUT 120)

# Tests of the ALSA backend on real ALSA. Each program sets up the sound path
# it needs itself: an ALSA file sink of its own, no device at all, or (under
# tests/support/with-pulse.sh) a private PulseAudio server with a null sink.
# They all drive the backend's worker thread, so ThreadSanitizer runs them too.
set(_alsa_dir ${CMAKE_CURRENT_LIST_DIR}/alsa)

foreach(_program alsa_file_sink_tests alsa_no_device_tests alsa_pulse_sink_tests)
  string(REGEX REPLACE "^alsa_(.*)_tests$" "\\1" _stem ${_program})
  add_executable(${_program} ${_alsa_dir}/${_stem}_test.cpp)
  target_link_libraries(${_program} PRIVATE platform GTest::gtest)
endforeach()
# The two with a private ALSA configuration set it up in their own main().
target_link_libraries(alsa_pulse_sink_tests PRIVATE GTest::gtest_main)

gtest_discover_tests(alsa_file_sink_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS tsan)
gtest_discover_tests(alsa_no_device_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS tsan)
# One server for the whole program: it records, plays, stops and looks at
# what the server heard.
add_test(NAME alsa_pulse_sink
         COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-pulse.sh $<TARGET_FILE:alsa_pulse_sink_tests>)
set_tests_properties(alsa_pulse_sink PROPERTIES LABELS tsan TIMEOUT 120)

# The backend's own tests against scripted device faults live in
# platform_tests; run them under ThreadSanitizer as well.
add_test(NAME alsa_backend_threads COMMAND platform_tests --gtest_filter=AlsaSound*)
set_tests_properties(alsa_backend_threads PROPERTIES LABELS tsan)

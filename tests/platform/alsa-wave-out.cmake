# The ALSA wave output backend against PCMs of its own ALSA configuration:
# the file plugin (exact bytes, not paced) and null. A private HOME holds the
# configuration; without a runtime folder no sound server takes "default"
# (the program sets both up itself).
set(_alsa_home ${CMAKE_CURRENT_BINARY_DIR}/alsa-wave-out-home)
file(MAKE_DIRECTORY ${_alsa_home})
file(WRITE ${_alsa_home}/.asoundrc
"pcm.wave_out_file_loop { type file slave.pcm \"null\" file \"${_alsa_home}/loop.raw\" format \"raw\" }
pcm.wave_out_file_queue { type file slave.pcm \"null\" file \"${_alsa_home}/queue.raw\" format \"raw\" }
pcm.wave_out_null { type null }
pcm.wave_out_null_with_a_name_longer_than_thirty_one { type null }
")
# The same program holds the backend's tests against a stand-in for the PCM
# calls that plays on the clock and stalls, runs dry, vanishes or hangs on
# request; all of them drive the device thread, so ThreadSanitizer runs them.
add_executable(platform_alsa_wave_out_tests ${CMAKE_CURRENT_LIST_DIR}/wave-out/AlsaWaveOut_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave-out/AlsaWaveOutClock_test.cpp)
target_link_libraries(platform_alsa_wave_out_tests PRIVATE platform GTest::gtest_main)
target_include_directories(platform_alsa_wave_out_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(platform_alsa_wave_out_tests PRIVATE ALSA_TEST_HOME="${_alsa_home}")
gtest_discover_tests(platform_alsa_wave_out_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS tsan)

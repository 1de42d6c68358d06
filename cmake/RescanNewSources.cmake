# Qt's moc and uic scan of a target runs again only when a file it read last
# time changes. A header or source added to the target since (globbed with
# CONFIGURE_DEPENDS, or listed by hand) is therefore never scanned, and its
# meta-objects are missing at link time. pelorin_rescan_new_sources(DIR) gives
# each target under DIR that uses the scan one more header to read: a list of
# the target's sources, rewritten only when that list changes, so that the
# change itself starts the scan. Call it once every target is defined.
function(pelorin_rescan_new_sources dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(moc ${target} AUTOMOC)
    get_target_property(uic ${target} AUTOUIC)
    if(NOT moc AND NOT uic)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(listing "${binary_dir}/${target}_sources.h")
    # A build folder made before the list was read scans once more.
    if(NOT EXISTS "${listing}")
      file(REMOVE "${binary_dir}/${target}_autogen/timestamp")
    endif()
    list(JOIN sources "\n// " content)
    # Written only when the text differs: an unchanged list starts no scan.
    file(CONFIGURE OUTPUT "${listing}" CONTENT "// Sources of ${target}, read by Qt's scan:\n// ${content}\n" @ONLY)
    target_sources(${target} PRIVATE "${listing}")
  endforeach()
  get_property(subdirectories DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    pelorin_rescan_new_sources("${subdirectory}")
  endforeach()
endfunction()

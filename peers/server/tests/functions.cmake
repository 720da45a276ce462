# Extra links for the tests of the settings, logs, reports and data-operation
# functions: the tests that check the server against the real client transport.
foreach(wire_test server_settings_protocols_test server_data_ops_display_test)
  if(TARGET ${wire_test})
    target_link_libraries(${wire_test} PRIVATE nqrpc)
  endif()
endforeach()

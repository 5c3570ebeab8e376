# A build folder's test list as ctest reads it, for registration_check_names_offences: one
# test as quor_add_command_test registers it, one registered by hand with a timeout, and
# one with neither a timeout nor the suppressions.
add_test([=[routed]=] "true")
set_tests_properties([=[routed]=] PROPERTIES TIMEOUT 60
  ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=/suppressions.txt:print_suppressions=0")
add_test([=[raw]=] "true")
set_tests_properties([=[raw]=] PROPERTIES TIMEOUT 60)
add_test([=[untimed]=] "true")

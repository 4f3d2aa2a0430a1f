# Tests that make a busy host of their own run while no other test runs: beside a full
# parallel run their spinners and the other tests together starve the program they test.
set_tests_properties(
  "QelSewingUnderLoadTest.TheSeamGoesOnWhileAToolStoresAndTakesSnapshotsOnABusyHost"
  PROPERTIES RUN_SERIAL TRUE)

# The longest tests, in seconds: ctest starts them first in a parallel run, so that a fresh build
# folder (no measured costs yet) does not end waiting for one of them. Once a run has measured
# the costs, ctest uses its own figures.
set_tests_properties(
  "QelStitchRegulationTest.AnUnpluggedFootIsSaidOnceAndTheConsoleRepeatsNoErrorLineInThreeMinutes"
  PROPERTIES COST 180)
set_tests_properties(
  "QelAccessoryTest.AMinuteOfRandomBytesLeavesTheLinkServingAndTheProgramRunning"
  "QelSewingTest.ThePedalRunsTheShaftAndLettingGoStopsItWithTheNeedleUp"
  PROPERTIES COST 60)
set_tests_properties(
  "QelDriveTest.FromTwentyRandomPositionsEveryStopLiesInTheNeedleUpWindow"
  "QelStitchCounterTest.AHundredTurnsCountAHundredStitchesThatOutliveARestart"
  PROPERTIES COST 20)

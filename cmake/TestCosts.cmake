# The longest tests, in seconds: ctest starts them first in a parallel run, so that a run does
# not end waiting for one of them. A cost set here is used as it stands (ctest's measured
# figures only order the tests without one): keep the figures near what the tests take. A test
# that takes longer than the run's default limit by its nature has a limit of its own.
set_tests_properties(
  "QelStitchRegulationTest.AnUnpluggedFootIsSaidOnceAndTheConsoleRepeatsNoErrorLineInThreeMinutes"
  PROPERTIES COST 180)
set_tests_properties(
  "QelSlowToolTest.AToolThatReadsSixteenKibASecondIsKeptUntilItHasReadEverything"
  PROPERTIES COST 250 TIMEOUT 420)
set_tests_properties(
  "QelDisplaySnapShotTest.HalfAMillionClicksBackToBackLeaveTheMachineAnsweringWithinItsMemory"
  PROPERTIES COST 120)
set_tests_properties(
  "QelAccessoryTest.AMinuteOfRandomBytesLeavesTheLinkServingAndTheProgramRunning"
  "QelSewingTest.ThePedalRunsTheShaftAndLettingGoStopsItWithTheNeedleUp"
  "QelWaysBackTest.WithTheFootUnpluggedEveryWayBackSewsPlainly"
  "QelWaysBackTest.WithTheFootPluggedInEveryWayBackSewsRegulated"
  PROPERTIES COST 60)
set_tests_properties(
  "QelStitchRegulationTest.UnpluggingTheFoundFootPublishesItAbsentReturnsToSewingAndSaysTheTimeOutOnce"
  PROPERTIES COST 80)
set_tests_properties(
  "QelDriveTest.FromTwentyRandomPositionsEveryStopLiesInTheNeedleUpWindow"
  "QelStitchCounterTest.AHundredTurnsCountAHundredStitchesThatOutliveARestart"
  PROPERTIES COST 20)
set_tests_properties(
  "QelRandomClicksTest.TwoHundredThousandRandomClicksInsideTheDisplayLeaveQelAnsweringWithinFiveMegabytes"
  PROPERTIES COST 110 TIMEOUT 600)

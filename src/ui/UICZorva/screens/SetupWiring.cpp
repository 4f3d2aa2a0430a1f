// The final wiring of the setup window: the page switches of the tiles, breadcrumb steps and
// page buttons, the scroll items of the lists and the history items of the tutorial, in the
// order of the pages and, within a page, of their widgets. A page switch runs after the
// widget's own click actions.
#include "ui/UICZorva/screens/SetupScreen.h"

namespace UICZorva::screens {

namespace {

constexpr const char* kSetupWiringRows[] = {
    // Setup main matrix.
    "nav(w4608, menuDeck, 1)",
    "nav(w5230, menuDeck, 1)",
    "nav(w5239, menuDeck, 2)",
    "nav(w5234, menuDeck, 5)",
    "nav(w5236, menuDeck, 4)",
    "nav(w5243, menuDeck, 6)",
    // Automatic securing, sound, test scripts, monitoring, customization.
    "nav(securingBack, menuDeck, 0)",
    "nav(soundBack, menuDeck, 0)",
    "nav(scriptEsc, menuDeck, 0)",
    "scrollUp(scriptList, scriptBack)",
    "scrollDown(scriptList, scriptForward)",
    "nav(monitoringBack, menuDeck, 0)",
    "nav(customizationBack, menuDeck, 0)",
    // Machine-settings menu and language selection.
    "nav(machineMenuSetup, menuDeck, 0)",
    "nav(w5244, machineDeck, 1)",
    "nav(w5245, machineDeck, 7)",
    "nav(w5251, machineDeck, 5)",
    "nav(w5252, machineDeck, 4)",
    "nav(w5253, machineDeck, 3)",
    "nav(w5261, machineDeck, 2)",
    "nav(languageMachine, machineDeck, 0)",
    "scrollUp(languageList, languageBack)",
    "scrollDown(languageList, languageForward)",
    "nav(languageSetup, menuDeck, 0)",
    // Info menu, software versions, sales, log.
    "nav(infoMenuSetup, menuDeck, 0)",
    "nav(infoMenuMachine, machineDeck, 0)",
    "nav(w5262, infoDeck, 1)",
    "nav(w5263, infoDeck, 2)",
    "nav(w5264, infoDeck, 3)",
    "nav(versionInfo, infoDeck, 0)",
    "nav(versionSetup, menuDeck, 0)",
    "nav(versionMachine, machineDeck, 0)",
    "nav(salesSetup, menuDeck, 0)",
    "nav(salesMachine, machineDeck, 0)",
    "nav(salesInfo, infoDeck, 0)",
    "scrollUp(logList, w5017)",
    "scrollDown(logList, w5018)",
    "nav(logSetup, menuDeck, 0)",
    "nav(logMachine, machineDeck, 0)",
    "nav(logInfo, infoDeck, 0)",
    // Service menu, update, oil help, software upload, save, cleaning help, restore.
    "nav(serviceMenuSetup, menuDeck, 0)",
    "nav(serviceMenuMachine, machineDeck, 0)",
    "nav(w5254, serviceDeck, 1)",
    "nav(w5258, serviceDeck, 5)",
    "nav(w5259, serviceDeck, 2)",
    "nav(updateService, serviceDeck, 0)",
    "nav(w5255, serviceDeck, 4)",
    "nav(w5257, serviceDeck, 6)",
    "nav(updateSetup, menuDeck, 0)",
    "nav(updateMachine, machineDeck, 0)",
    "nav(w5256, serviceDeck, 3)",
    "nav(oilSetup, menuDeck, 0)",
    "nav(oilService, serviceDeck, 0)",
    "nav(oilMachine, machineDeck, 0)",
    "nav(w4709, serviceDeck, 3)",
    "nav(uploadDone, serviceDeck, 1)",
    "nav(uploadFailed, serviceDeck, 1)",
    "nav(uploadSetup, menuDeck, 0)",
    "nav(uploadMachine, machineDeck, 0)",
    "nav(uploadService, serviceDeck, 0)",
    "nav(saveSetup, menuDeck, 0)",
    "nav(saveMachine, machineDeck, 0)",
    "nav(saveService, serviceDeck, 0)",
    "nav(saveDone, serviceDeck, 1)",
    "nav(saveFailed, serviceDeck, 1)",
    "nav(cleaningSetup, menuDeck, 0)",
    "nav(cleaningMachine, machineDeck, 0)",
    "nav(cleaningService, serviceDeck, 0)",
    "nav(restoreSetup, menuDeck, 0)",
    "nav(restoreMachine, machineDeck, 0)",
    "nav(restoreService, serviceDeck, 0)",
    "nav(restoreDone, serviceDeck, 1)",
    "nav(restoreFailed, serviceDeck, 1)",
    // Factory reset: confirm, cancel, close.
    "nav(w5269, machineDeck, 0)",
    "nav(w5270, machineDeck, 0)",
    "nav(factoryResetClose, machineDeck, 0)",
    // Display calibration.
    "nav(displayCalibrationSetup, menuDeck, 0)",
    "nav(displayCalibrationMachine, machineDeck, 0)",
    // Light menu, display brightness, sewing light, black light.
    "nav(lightMenuSetup, menuDeck, 0)",
    "nav(lightMenuMachine, machineDeck, 0)",
    "nav(w5289, lightDeck, 1)",
    "nav(w5290, lightDeck, 2)",
    "nav(w5291, lightDeck, 3)",
    "nav(displayBrightnessLight, lightDeck, 0)",
    "nav(displayBrightnessSetup, menuDeck, 0)",
    "nav(displayBrightnessMachine, machineDeck, 0)",
    "nav(sewingLightSetup, menuDeck, 0)",
    "nav(sewingLightMachine, machineDeck, 0)",
    "nav(sewingLightLight, lightDeck, 0)",
    "nav(blackLightSetup, menuDeck, 0)",
    "nav(blackLightMachine, machineDeck, 0)",
    "nav(blackLightLight, lightDeck, 0)",
    // Lighting.
    "nav(lightingSetup, menuDeck, 0)",
    "nav(lightingMachine, machineDeck, 0)",
    // Setup help popup and tutorial.
    "nav(helpButton, helpDeck, 0)",
    "htmlBack(tutorialHtml, tutorialBack)",
    "htmlForward(tutorialHtml, tutorialForward)",
    // The help popups of the calculator and of the stitch counter close their own deck.
    "nav(calculatorHelp, calculatorDeck, 0)",
    "nav(stitchCounterHelp, stitchCounterDeck, 0)",
};

}  // namespace

std::span<const char* const> setupWiringRows()
{
    return kSetupWiringRows;
}

}  // namespace UICZorva::screens

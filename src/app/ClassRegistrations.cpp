/*
 * Calls the registration function of each package included here, so that the classes of those
 * packages can be created by name. runSystem gets here early, after the OS service manager and the
 * window-thread holder are set but before the file-access factory, the thread manager and the
 * subsystem managers are made. A new package needs both its include and its call; without the call
 * its function is not run from here.
 */
#include "app/ClassRegistrations.h"

#include "commands/CCVI/Registrations.h"
#include "commands/CMDI/Registrations.h"
#include "emulator/PFEI/Registrations.h"
#include "interfaces/AODI/Registrations.h"
#include "interfaces/ASLI/Registrations.h"
#include "interfaces/BCPI/Registrations.h"
#include "interfaces/EBYI/Registrations.h"
#include "interfaces/EMFI/Registrations.h"
#include "interfaces/FFXI/Registrations.h"
#include "interfaces/FFYI/Registrations.h"
#include "interfaces/KICI/Registrations.h"
#include "interfaces/LMSI/Registrations.h"
#include "interfaces/MACI/Registrations.h"
#include "interfaces/MIEI/Registrations.h"
#include "interfaces/MSSI/Registrations.h"
#include "interfaces/NBCI/Registrations.h"
#include "interfaces/NPXI/Registrations.h"
#include "interfaces/PDCI/Registrations.h"
#include "interfaces/PFPI/Registrations.h"
#include "interfaces/SRCI/Registrations.h"
#include "interfaces/SWCI/Registrations.h"
#include "interfaces/TTAI/Registrations.h"
#include "interfaces/UFYI/Registrations.h"
#include "interfaces/UMSI/Registrations.h"
#include "interfaces/USCI/Registrations.h"
#include "interfaces/USSI/Registrations.h"
#include "interfaces/VFMI/Registrations.h"
#include "interfaces/WFCI/Registrations.h"
#include "io/IOPI/Registrations.h"
#include "machine/PCS/Registrations.h"
#include "machine/PDU/Registrations.h"
#include "machine/TTAVX1/Registrations.h"
#include "machine/UMS/Registrations.h"
#include "machine/VFM/Registrations.h"
#include "messaging/MSGI/Registrations.h"
#include "messaging/SPDS/Registrations.h"
#include "parameters/PARI/Registrations.h"
#include "persistence/FSACmd/Registrations.h"
#include "system/EXMI/Registrations.h"
#include "system/PDOI/Registrations.h"
#include "system/SYMI/Registrations.h"
#include "system/TCS/Registrations.h"
#include "ui/UICI/Registrations.h"
#include "ui/UICSimZorva/Registrations.h"

namespace MAIN {

// One line per package; the order carries no dependency.
void registerClasses()
{
    // All these calls run one after another on the thread that called runSystem, so a registration
    // function must not count on the thread manager.
    EXMI::registerEXMIClasses();
    TCS::registerTCSClasses();
    MSGI::registerMSGIClasses();
    SPDS::registerSPDSClasses();
    PARI::registerPARIClasses();
    CCVI::registerCCVIClasses();
    CMDI::registerCMDIClasses();
    IOPI::registerIOPIClasses();
    // The emulator's manager is created later, in createDevicesAndEmulator; its points do not
    // exist yet at this call.
    PFEI::registerPFEIClasses();
    AODI::registerAODIClasses();
    KICI::registerKICIClasses();
    LMSI::registerLMSIClasses();
    MACI::registerMACIClasses();
    MIEI::registerMIEIClasses();
    MSSI::registerMSSIClasses();
    PDCI::registerPDCIClasses();
    SRCI::registerSRCIClasses();
    SWCI::registerSWCIClasses();
    UMSI::registerUMSIClasses();
    USCI::registerUSCIClasses();
    USSI::registerUSSIClasses();
    VFMI::registerVFMIClasses();
    WFCI::registerWFCIClasses();
    ASLI::registerASLIClasses();
    BCPI::registerBCPIClasses();
    EBYI::registerEBYIClasses();
    FFXI::registerFFXIClasses();
    FFYI::registerFFYIClasses();
    NBCI::registerNBCIClasses();
    NPXI::registerNPXIClasses();
    PFPI::registerPFPIClasses();
    TTAI::registerTTAIClasses();
    UFYI::registerUFYIClasses();
    UICI::registerUICIClasses();
    PDOI::registerPDOIClasses();
    SYMI::registerSYMIClasses();
    // The file-access factory is set only after registerClasses has returned, so no file can be
    // opened through it here.
    FSACmd::registerFSACmdClasses();
    EMFI::registerEMFIClasses();
    // VFM and UMS are packages apart from VFMI and UMSI above, each with its own function: neither
    // call stands in for the other.
    VFM::registerVFMClasses();
    PDU::registerPDUClasses();
    TTAVX1::registerTTAVX1Classes();
    UMS::registerUMSClasses();
    PCS::registerPCSClasses();
    // The check of the screen descriptions and their message names follows directly after this
    // function, so a message class that a screen names has to be registered by now.
    UICSimZorva::registerUICSimZorvaClasses();
}

}  // namespace MAIN

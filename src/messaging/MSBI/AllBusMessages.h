// Every application bus message class, for code that handles them all.
#pragma once

#include "messaging/MSBI/CMsgEbyLoadStitchData.h"
#include "messaging/MSBI/CMsgException.h"
#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "messaging/MSBI/ServiceTestMessages.h"
#include "messaging/MSBI/SewMessages.h"
#include "messaging/MSBI/SimulatorMessages.h"

// The kinds of application bus messages: the one list from which the kind numbers, the
// handler's visitor operations and the message classes' declarations are made. Each entry is
// (kind, name): the class is C<name>, its name text "<name>" and its visitor operation
// on<name>. Kinds without an entry are not used in this system.
#pragma once

#include <cstdint>

#define QEL_BUS_MESSAGES(X)                       \
    X(1, MsgException)                            \
    X(2, MsgEbyLoadStitchData)                    \
    X(7, MsgSrcCommand)                           \
    X(8, MsgSrcResponse)                          \
    X(9, MsgSimKeyPressed)                        \
    X(10, MsgSimKeyReleased)                      \
    X(11, MsgSimEncoderValueChanged)              \
    X(12, MsgSystemInitialized)                   \
    X(13, MsgEnterInitialMode)                    \
    X(16, MsgEnterSetupMode)                      \
    X(17, MsgEnterServiceMode)                    \
    X(18, MsgEnterProductionTestMode)             \
    X(20, MsgEnterPreviousRunMode)                \
    X(21, MsgEnterStitchRegulatorMode)            \
    X(22, MsgTerminateSystem)                     \
    X(23, MsgAllowChangeRunMode)                  \
    X(24, MsgSewLoadNewCombination)               \
    X(25, MsgSewLoadAndInsertCombination)         \
    X(26, MsgSewLoadCombinationAndReplacePattern) \
    X(27, MsgSewStitchSnapShot)                   \
    X(28, MsgSewRemovePatternFromCombination)     \
    X(29, MsgSewSaveCombination)                  \
    X(30, MsgSewRewindToStart)                    \
    X(31, MsgSewSaveStitchSettings)               \
    X(32, MsgSewResetStitchSettings)              \
    X(33, MsgPTStatus)                            \
    X(34, MsgSrcUserConfirmed)                    \
    X(36, MsgUIMessageBox)                        \
    X(37, MsgUIMessageBoxResult)

namespace MSBI {

#define QEL_BUS_MESSAGE_KIND(kind, Name) k##Name = kind,
enum EMsgKind : std::int32_t { QEL_BUS_MESSAGES(QEL_BUS_MESSAGE_KIND) };
#undef QEL_BUS_MESSAGE_KIND

// The highest kind a handler may accept; accepting it means accepting every kind.
inline constexpr std::int32_t kAllKinds = 40;

#define QEL_BUS_MESSAGE_DECLARATION(kind, Name) class C##Name;
QEL_BUS_MESSAGES(QEL_BUS_MESSAGE_DECLARATION)
#undef QEL_BUS_MESSAGE_DECLARATION

}  // namespace MSBI

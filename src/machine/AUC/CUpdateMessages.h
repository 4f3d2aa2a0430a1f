// The update's messages to the user: modal boxes on the display, sent as bus messages
// (CMsgUIMessageBox, kind 36) with the text id of their page. The id of the last box that asks
// for an answer is remembered, so that only its answer (CMsgUIMessageBoxResult) counts.
#pragma once

#include <cstdint>

namespace AUC {

class CUpdateMessages {
public:
    // Box type 0 or 1; each asks for an answer.
    void showInvalidFiles(std::int32_t boxType);
    void showInsufficientMemory(std::int32_t boxType);
    void showNoMemoryStick(std::int32_t boxType);
    // Type 0, no answer awaited.
    void showSoftwareUpdateFailed();
    void showUpdateSucceeded();
    void showRestoreFailed();
    static void showResetFailed();

    std::int32_t getBoxId() const { return m_boxId; }

private:
    void ask(std::int32_t boxType, const char* textId);
    static void tell(const char* textId);

    std::int32_t m_boxId = 0;
};

}  // namespace AUC

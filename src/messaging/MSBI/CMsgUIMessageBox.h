// Bus messages of the display's message boxes: a request to show a modal box (kind 36) and the
// user's answer to it (kind 37), paired by the box id. Box ids come from one process-wide
// counter (1, 2, 3 ...), whichever constructor makes the request, so no two requests share an
// id.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSBI/BusMessage.h"

namespace MSBI {

class CMsgUIMessageBox : public IMsg {
    QEL_BUS_MESSAGE(MsgUIMessageBox);

public:
    // Box type 0 or 1; the new box id is also written to boxId. The caption is a text id or a
    // help page ("htm://m25"); it may be empty.
    CMsgUIMessageBox(std::int32_t type, std::string text, std::string caption, std::int32_t& boxId);
    // Box type 0.
    CMsgUIMessageBox(std::string text, std::string caption);

    std::int32_t getType() const { return m_type; }
    std::int32_t getId() const { return m_id; }
    const std::string& getText() const { return m_text; }
    const std::string& getCaption() const { return m_caption; }

private:
    std::int32_t m_type;
    std::int32_t m_id;
    std::string m_text;
    std::string m_caption;
};

class CMsgUIMessageBoxResult : public IMsg {
    QEL_BUS_MESSAGE(MsgUIMessageBoxResult);

public:
    enum EResult : std::int32_t { eConfirmed = 0, eNotConfirmed = 1 };

    CMsgUIMessageBoxResult(std::int32_t boxId, std::int32_t result) : m_id(boxId), m_result(result) {}
    std::int32_t getId() const { return m_id; }
    std::int32_t getResult() const { return m_result; }

private:
    std::int32_t m_id;
    std::int32_t m_result;
};

}  // namespace MSBI

// The action that copies the dealer data from a text file of the machine's file system (the
// service screens give "PC_CARD\dealerdata.txt") into the text parameters 284..287
// (QEL_DEALER_DATA_1..4): each non-empty line, ended by a carriage return, a line feed or the
// file's end, goes to the next of the four as a change request; blank lines are skipped and
// lines after the fourth are read and ignored. The file comes from outside, so each line keeps
// at most kMaxLineBytes bytes and drops control bytes (below 32, and 127); a line left empty is
// skipped like a blank one. A missing file shows
// the notice "File <name> not found!" (box type 0) and changes nothing.
//
// Window thread (the notice is modal); reference counted like every UI action.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "ui/UICI/IUIAction.h"

namespace UICSrc {

class CUIActionFillDealerDataFromFile : public UICI::IUIAction, public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr std::int32_t kFirstParameter = 284;
    static constexpr std::int32_t kLineCount = 4;
    static constexpr std::size_t kMaxLineBytes = 255;
    static constexpr std::size_t kNoticeSize = 200;
    static constexpr std::int32_t kNoticeBox = 0;

    explicit CUIActionFillDealerDataFromFile(std::string path) : m_path(std::move(path)) {}

    using IUIAction::execute;
    // The value is ignored.
    void execute(float value) override;

    // The notice for a missing file: the name after the path's last backslash, cut so that the
    // text fits the notice buffer.
    static std::string notFoundText(const std::string& path);
    // The lines of the bytes as the action sends them (at most four).
    static std::vector<std::string> splitLines(const std::string& bytes);

private:
    std::string m_path;
};

}  // namespace UICSrc

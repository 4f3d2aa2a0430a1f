/*
 * Copies the first non-empty lines of a text file into consecutive parameters, one change request
 * per line. execute feeds the file byte by byte to a CLineCollector and after each byte sends the
 * lines that have become complete. splitLines runs the same collector over bytes in memory, so
 * both split by the same rules.
 */
#include "ui/UICSrc/CUIActionFillDealerDataFromFile.h"

#include <memory>

#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IReader.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICSrc {

namespace {

// Collects the lines of a byte stream by the action's rules.
class CLineCollector {
public:
    // The byte is unsigned so that values from 128 up pass the test against 32; as negative chars
    // they would be dropped.
    void take(unsigned char byte)
    {
        // A CR LF pair ends the line twice, but the second end finds it empty and adds nothing.
        if (byte == 13 || byte == 10) {
            endLine();
        } else if (byte >= 32 && byte != 127 && m_line.size() < CUIActionFillDealerDataFromFile::kMaxLineBytes) {
            m_line.push_back(static_cast<char>(byte));
        }
    }
    // A line left empty (blank, or control bytes only) is no line.
    void endLine()
    {
        if (!m_line.empty() && m_lines.size() < std::size_t(CUIActionFillDealerDataFromFile::kLineCount)) m_lines.push_back(m_line);
        m_line.clear();
    }
    std::vector<std::string>& lines() { return m_lines; }

private:
    std::string m_line;
    std::vector<std::string> m_lines;
};

}  // namespace

std::vector<std::string> CUIActionFillDealerDataFromFile::splitLines(const std::string& bytes)
{
    CLineCollector collector;
    for (char byte : bytes) collector.take(static_cast<unsigned char>(byte));
    collector.endLine();
    return std::move(collector.lines());
}

std::string CUIActionFillDealerDataFromFile::notFoundText(const std::string& path)
{
    const std::size_t slash = path.find_last_of('\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    static constexpr const char* kBefore = "File ";
    static constexpr const char* kAfter = " not found!";
    // Room for the name is 200 - 1 - 5 - 11 = 183 characters, the 1 being the terminating zero; a
    // longer name keeps 180 and gets "...".
    const std::size_t room = kNoticeSize - 1 - std::char_traits<char>::length(kBefore) - std::char_traits<char>::length(kAfter);
    if (name.size() > room) name = name.substr(0, room - 3) + "...";
    return kBefore + name + kAfter;
}

void CUIActionFillDealerDataFromFile::execute(float)
{
    FSAI::IAbstractFactory* factory = FSAI::IAbstractFactory::getInstance();
    std::unique_ptr<FSAI::IReader> reader(factory != nullptr ? factory->openReader(m_path) : nullptr);
    if (reader == nullptr || !reader->isGood()) {
        reader.reset();
        UICUtil::IUIWinMsgBox::execute(kNoticeBox, notFoundText(m_path).c_str(), nullptr, nullptr);
        return;
    }
    CLineCollector collector;
    std::int32_t sent = 0;
    auto sendReady = [&] {
        std::vector<std::string>& lines = collector.lines();
        while (sent < std::int32_t(lines.size())) {
            const std::int32_t id = kFirstParameter + sent;
            send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(lines[std::size_t(sent)]))));
            ++sent;
        }
    };
    unsigned char byte = 0;
    reader->read(&byte, 1);
    // The state is tested between reading a byte and using it, so the failed read at the file's
    // end adds nothing.
    while (reader->isGood()) {
        collector.take(byte);
        sendReady();
        reader->read(&byte, 1);
    }
    // A last line without a line end is still held by the collector.
    collector.endLine();
    sendReady();
}

}  // namespace UICSrc

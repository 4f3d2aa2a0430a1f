// Runs a script file as a nested script: "FileName" names it as a script path (CScriptPath:
// an archive, "|" and a member on "V:", or a device, a backslash and a file). The file is read
// into a composite when the command is prepared, once per command (a failed load is tried
// again at the next prepare); the command fails when there is nothing to run. Files that load
// each other are followed at most maxNesting levels deep.
#pragma once

#include <string>

#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

class CCmdComposite;

class CCmdFromFile : public TCmd<CCmdFromFile, CCmdContainer> {
    QEL_COMMAND(CCmdFromFile);

    static constexpr int maxNesting = 16;

    CCmdFromFile() = default;
    explicit CCmdFromFile(std::string fileName) : m_fileName(std::move(fileName)) {}
    ~CCmdFromFile() override;

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

protected:
    std::vector<ICmd*> getNestedCommands() override;
    void nestedEnded(bool successful) override { notify(successful); }
    void doPrepare() override;

private:
    void load();

    std::string m_fileName;
    CCmdComposite* m_loaded = nullptr;
};

}  // namespace CMDI

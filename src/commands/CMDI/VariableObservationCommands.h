// Commands that connect session variables with the world around the script:
// CCmdObserveVariable publishes "Variable" as an observable value (a float on the "CMDI"
// channel, watched by the trace monitor) from its reset to its termination;
// CCmdWaitVariable waits as many milliseconds as "Variable" holds (at once for 0 or less,
// and as soon as the variable becomes 0 or less; a wait shorter than 1 ms or longer than the
// 32-bit range fails); CCmdCopyFile copies "SourcePath" to "DestinationPath", with
// "BackupNr" above 0 put before the last '.' of the destination (or at its end);
// CCmdAbortSession ends the whole script as failed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CVariableObserver.h"
#include "commands/CMDI/CommandClass.h"
#include "framework/TCSI/CObservableValue.h"

namespace CMDI {

class CCmdObserveVariable : public TCmd<CCmdObserveVariable>, public CVariableObserver {
    QEL_COMMAND(CCmdObserveVariable);

    CCmdObserveVariable();
    ~CCmdObserveVariable() override;

    void serialize(SERI::ISerContext& context) override;
    void doReset() override;
    void execute() override;
    void doTerminate() override { m_observable.reset(); }
    void onVariableChanged(const std::string& name, double value) override;

    const TCSI::CObservableFloat* getObservable() const { return m_observable.get(); }

private:
    std::string m_variable;
    std::unique_ptr<TCSI::CObservableFloat> m_observable;
};

class CCmdWaitVariable : public TCmd<CCmdWaitVariable>, public CVariableObserver {
    QEL_COMMAND(CCmdWaitVariable);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void onTimeout() override { notifySuccessful(); }
    void doTerminate() override { stopObserving(); }
    void onVariableChanged(const std::string& name, double value) override;

    // The whole milliseconds of a positive value, or 0 when it is below 1 ms or beyond the
    // 32-bit range.
    static std::int32_t waitMs(double value);

private:
    std::string m_variable;
};

class CCmdCopyFile : public TCmd<CCmdCopyFile> {
    QEL_COMMAND(CCmdCopyFile);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

    // The destination with the backup number (none for 0 or below).
    static std::string numbered(const std::string& destination, std::int32_t backupNr);

private:
    std::string m_sourcePath;
    std::string m_destinationPath;
    std::int32_t m_backupNr = 0;
};

class CCmdAbortSession : public TCmd<CCmdAbortSession> {
    QEL_COMMAND(CCmdAbortSession);

    void serialize(SERI::ISerContext&) override {}
    void execute() override;
};

}  // namespace CMDI

// The base of every exception object: a fault found at run time, with its kind code, text and
// severity. Exception objects are plain data handed to the exception manager, never thrown as
// language exceptions. They are reference-counted: created on the heap with no count, then
// counted by every holder (the manager, the events that carry it, handlers that keep it); the
// release that brings the count back to 0 deletes the object.
//
//     if (EXMI::IExmMGR* exm = EXMI::IExmMGR::getInstance())
//         exm->throwException(new EXMI::CQEL_HwError("Failed to read from EEProm", EXMI::Error));
//
// accept(handler) calls the handler's operation of the object's class (IExceptionHandler.h).
#pragma once

#include <cstdint>
#include <string>

namespace EXMI {

class IExceptionHandler;

// Severities; any other value is informational.
constexpr std::int32_t Warning = 0;
constexpr std::int32_t Error = 1;
constexpr std::int32_t Fatal = 2;

class IException {
public:
    IException(std::int32_t id, const char* text, std::int32_t severity);
    // A count other than 0 is a failed check: only release deletes a counted exception.
    virtual ~IException();
    IException(const IException&) = delete;
    IException& operator=(const IException&) = delete;

    // Calls the handler's operation for the object's class with the object; a null handler is
    // a failed check.
    virtual void accept(IExceptionHandler* handler) = 0;

    std::int32_t getId() const { return m_id; }
    const char* getText() const { return m_text.c_str(); }
    std::int32_t getSeverity() const { return m_severity; }

    // Counted through the OS service's locked 16-bit counters, from any thread.
    void addRef();
    void release();

protected:
    // For the constructors of derived classes.
    void setText(const char* text);

private:
    std::int32_t m_id;
    std::string m_text;
    std::uint16_t m_refCount = 0;
    std::int32_t m_severity;
};

}  // namespace EXMI

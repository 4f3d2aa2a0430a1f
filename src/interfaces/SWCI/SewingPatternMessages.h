// Between the sewing UI and the sewing-pattern control (outside the program): a new stitch
// combination to load through a reader, and the pattern the UI is to select.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/MessageClass.h"
#include "persistence/FSAI/IReader.h"
#include "serialisation/SERI/Serialize.h"

namespace SWCI {

// Holds a reference to the reader of the combination; the reader is not serialised, so a
// message made from text carries none.
class CMsgSWCLoadNewCombination : public MSGI::TMessage<CMsgSWCLoadNewCombination> {
    QEL_MESSAGE(CMsgSWCLoadNewCombination);

    CMsgSWCLoadNewCombination() = default;
    explicit CMsgSWCLoadNewCombination(MMU::CRcPtr<FSAI::IReader> reader) : m_reader(std::move(reader)) {}
    MMU::CRcPtr<FSAI::IReader> getReader() const { return m_reader; }

private:
    MMU::CRcPtr<FSAI::IReader> m_reader;
};

class CMsgSWCSelectPattern : public MSGI::TMessage<CMsgSWCSelectPattern> {
    QEL_MESSAGE(CMsgSWCSelectPattern);

    CMsgSWCSelectPattern() = default;
    explicit CMsgSWCSelectPattern(std::int32_t nr) : m_nr(nr) {}
    std::int32_t getNr() const { return m_nr; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Nr", m_nr); }

private:
    std::int32_t m_nr = 0;
};

}  // namespace SWCI

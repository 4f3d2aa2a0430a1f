// The bus messages between the sewing user interface and the machine's sewing-pattern control:
// load a stored pattern, combination or stitch program (kinds 24 to 26, with the reader of its
// file), the stitches of the current combination (kind 27), remove a pattern (kind 28), save
// the combination into a writer (kind 29), and the three stitch-setting requests (kinds 30 to
// 32). Most have no handler in this system: their consumer is the sewing-pattern control.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSBI/BusMessage.h"

namespace FSAI {
class IReader;
class IWriter;
}  // namespace FSAI

namespace MSBI {

class CSewCombinationStitches;

using CReaderPtr = MMU::CRcPtr<FSAI::IReader>;
using CWriterPtr = MMU::CRcPtr<FSAI::IWriter>;

// A request that carries the reader of a stored pattern, combination or program.
class CSewLoadRequest : public IMsg {
public:
    ~CSewLoadRequest() override;
    const CReaderPtr& getStream() const { return m_stream; }

protected:
    explicit CSewLoadRequest(const CReaderPtr& stream);

private:
    CReaderPtr m_stream;
};

class CMsgSewLoadNewCombination : public CSewLoadRequest {
    QEL_BUS_MESSAGE(MsgSewLoadNewCombination);
    explicit CMsgSewLoadNewCombination(const CReaderPtr& stream) : CSewLoadRequest(stream) {}
};

class CMsgSewLoadAndInsertCombination : public CSewLoadRequest {
    QEL_BUS_MESSAGE(MsgSewLoadAndInsertCombination);

public:
    // Inserted after the pattern of that index; -1 inserts in front of the first.
    CMsgSewLoadAndInsertCombination(const CReaderPtr& stream, std::int32_t insertAfter)
        : CSewLoadRequest(stream), m_insertAfter(insertAfter)
    {
    }
    std::int32_t getInsertAfter() const { return m_insertAfter; }

private:
    std::int32_t m_insertAfter;
};

class CMsgSewLoadCombinationAndReplacePattern : public CSewLoadRequest {
    QEL_BUS_MESSAGE(MsgSewLoadCombinationAndReplacePattern);

public:
    CMsgSewLoadCombinationAndReplacePattern(const CReaderPtr& stream, std::int32_t replaceIndex)
        : CSewLoadRequest(stream), m_replaceIndex(replaceIndex)
    {
    }
    std::int32_t getReplaceIndex() const { return m_replaceIndex; }

private:
    std::int32_t m_replaceIndex;
};

class CMsgSewStitchSnapShot : public IMsg {
    QEL_BUS_MESSAGE(MsgSewStitchSnapShot);

public:
    // newCombination: the snapshot replaces the combination (rather than reporting a change).
    CMsgSewStitchSnapShot(bool newCombination, const MMU::CRcPtrConst<CSewCombinationStitches>& stitches);
    ~CMsgSewStitchSnapShot() override;
    bool isNewCombination() const { return m_newCombination; }
    const MMU::CRcPtrConst<CSewCombinationStitches>& getStitches() const { return m_stitches; }

private:
    bool m_newCombination;
    MMU::CRcPtrConst<CSewCombinationStitches> m_stitches;
};

class CMsgSewRemovePatternFromCombination : public IMsg {
    QEL_BUS_MESSAGE(MsgSewRemovePatternFromCombination);

public:
    // -1 removes every pattern.
    explicit CMsgSewRemovePatternFromCombination(std::int32_t patternIndex) : m_patternIndex(patternIndex) {}
    std::int32_t getPatternIndex() const { return m_patternIndex; }

private:
    std::int32_t m_patternIndex;
};

class CMsgSewSaveCombination : public IMsg {
    QEL_BUS_MESSAGE(MsgSewSaveCombination);

public:
    explicit CMsgSewSaveCombination(const CWriterPtr& writer);
    ~CMsgSewSaveCombination() override;
    const CWriterPtr& getWriter() const { return m_writer; }

private:
    CWriterPtr m_writer;
};

class CMsgSewRewindToStart : public IMsg {
    QEL_BUS_MESSAGE(MsgSewRewindToStart);
};

class CMsgSewSaveStitchSettings : public IMsg {
    QEL_BUS_MESSAGE(MsgSewSaveStitchSettings);
};

class CMsgSewResetStitchSettings : public IMsg {
    QEL_BUS_MESSAGE(MsgSewResetStitchSettings);

public:
    enum ELayer : std::int32_t { DEFAULT = 0, USER = 1, TEMP = 2 };

    explicit CMsgSewResetStitchSettings(std::int32_t layer = TEMP, std::int32_t secondValue = 1)
        : m_layer(layer), m_secondValue(secondValue)
    {
    }
    std::int32_t getLayer() const { return m_layer; }
    std::int32_t getSecondValue() const { return m_secondValue; }
    void writeFields(std::string& text) const override;

private:
    std::int32_t m_layer;
    std::int32_t m_secondValue;
};

}  // namespace MSBI

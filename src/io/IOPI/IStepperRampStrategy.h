// A ramp strategy decides the time of every step of a stepper motion. Strategies are
// configuration objects, read from files as a tree under a root and shared through counted
// references (CStepperRampStrategyRef). runRamp produces the strategy's part of a motion into
// a consumer (IStepperRampCB: steps, delays, blocks of repeated steps, current tables, step
// divisor) and lowers the remaining steps and time by what it produced; without a consumer it
// only does the accounting (a dry run), which composite strategies and the traversing-time
// calculator use to try strategies out. Steps are quarter steps, times microseconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/CRefCounted.h"
#include "serialisation/SERI/IComplexType.h"

namespace IOPI {

class IStepperRampStrategy;

// A counted reference to a strategy; the last reference deletes it.
class CStepperRampStrategyRef : public MMU::CRcPtr<IStepperRampStrategy> {
public:
    using MMU::CRcPtr<IStepperRampStrategy>::CRcPtr;
    using MMU::CRcPtr<IStepperRampStrategy>::operator=;
};

class IStepperRampStrategy : public SERI::IComplexType, public MMU::CRefCounted {
public:
    // Receives what a strategy produces. Blocks are framed by beginBlock and endBlock; only
    // the outermost block of a nesting reaches onBlockStart and onBlockEnd, so only its
    // repeat count is seen.
    class IStepperRampCB {
    public:
        // The longest delay per addDelay call, and the largest repeat count of a block.
        static constexpr std::int32_t kMaxDelayUs = 10000;
        static constexpr std::int32_t kMaxRepeatCount = 255;

        virtual ~IStepperRampCB();
        // The outermost block has ended.
        virtual void onBlockEnd();
        // Waiting time without a step, after the steps so far (at most kMaxDelayUs).
        virtual void addDelay(std::int32_t delayUs);
        // The following steps go the other way. Refused here (an Error line): a consumer that
        // does not override it cannot take strategies that reverse within a motion.
        virtual void invertDirection();
        // The outermost block starts; its steps are to be played repeatCount (1..255) times.
        virtual void onBlockStart(std::int32_t repeatCount);
        // A current table under an index; the table stays owned by the source strategy.
        virtual void setCurrentTable(const std::vector<std::int32_t>& table, std::uint16_t tableIndex,
                                     IStepperRampStrategy* source);
        virtual void addStep(std::uint16_t stepTimeUs);
        // The following steps use the current table of that index.
        virtual void useCurrentTable(std::uint16_t tableIndex);
        // The next step goes to that position of the current table instead of advancing.
        virtual void useCurrentTableItemIndex(const std::uint32_t& itemIndex);
        // The following steps are full steps divided by the divisor (1, 2, 4 or 8).
        virtual void useStepDivisor(std::uint16_t divisor);

        // Raise and lower the nesting; the outermost block reaches the consumer. Ending more
        // blocks than were begun is a failed check.
        void beginBlock(std::int32_t repeatCount);
        void endBlock();
        std::int32_t getNesting() const { return m_nesting; }

    private:
        std::int32_t m_nesting = 0;
    };

    // What a strategy needs of the blocks around it, checked when a tree is loaded.
    enum class Nesting {
        kAnywhere,       // plays the same inside a repeated block
        kOutermost,      // relies on its own block counts or calls the consumer's block frame directly
        kRepeatsBlocks,  // repeats its children in blocks of its own
    };

    IStepperRampStrategy() = default;
    IStepperRampStrategy(const IStepperRampStrategy&) = delete;
    IStepperRampStrategy& operator=(const IStepperRampStrategy&) = delete;

    // Reading sets the reading flag, reads the attributes, then resolves with itself as root.
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    // Writing clears the reading flag.
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
    virtual const char* getClassName() const = 0;
    const char* getName() const override { return getClassName(); }
    // "StrategyName"; derived classes add their attributes after it.
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // Produces the strategy's part of the motion (consumer null: a dry run). Remaining time
    // may go below 0 (a motion longer than its budget).
    virtual void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) = 0;
    // The steps the strategy takes for itself when it runs after others (0: what it is given).
    virtual std::int32_t getMinSteps() = 0;
    // Looks named strategies up in the root; called once reading has finished.
    virtual void resolveReferences(IStepperRampStrategy& root);
    // The strategy itself when the name is its own, else an empty reference.
    virtual CStepperRampStrategyRef findStrategy(const std::string& name);

    // The checks of a loaded tree: why the strategy cannot run as configured (null: it can),
    // the strategies it runs (children, nested and referenced ones) and what it needs of the
    // blocks around it.
    virtual const char* getConfigurationError() const;
    virtual void getRunStrategies(std::vector<IStepperRampStrategy*>& strategies) const;
    virtual Nesting getNesting() const;

    const std::string& getStrategyName() const { return m_strategyName; }
    void setStrategyName(const std::string& name) { m_strategyName = name; }
    bool isReading() const { return m_reading; }

private:
    bool m_reading = false;
    std::string m_strategyName;
    std::uint16_t m_objectId = 1;
};

}  // namespace IOPI

// Parameters that travel with an event into a thread's queue: the put flag handed to the OS
// queue and the sender (the timer manager names itself for timeout events).
#pragma once

namespace OXF {

class IOxfEventGenerationParams {
public:
    virtual ~IOxfEventGenerationParams() = default;
    virtual bool getPutFlag() const = 0;
    virtual void setPutFlag(bool flag) = 0;
    virtual void* getSender() const = 0;
    virtual void setSender(void* sender) = 0;
};

class OMOSEventGenerationParams : public IOxfEventGenerationParams {
public:
    OMOSEventGenerationParams() = default;
    explicit OMOSEventGenerationParams(bool putFlag) : putFlag_(putFlag) {}
    explicit OMOSEventGenerationParams(void* sender) : sender_(sender) {}

    bool getPutFlag() const override { return putFlag_; }
    void setPutFlag(bool flag) override { putFlag_ = flag; }
    void* getSender() const override { return sender_; }
    void setSender(void* sender) override { sender_ = sender; }

private:
    bool putFlag_ = false;
    void* sender_ = nullptr;
};

}  // namespace OXF

// Creates typed messages by class name: scripts, the message gateway and UI actions send classes
// that no code of theirs names. Each message class registers a creator under its class name
// (registerClass, called by the program entry before any script is read); the creator takes a
// pooled flag and makes an empty message from the class pool or from the heap.
// IMsgFactoryNotPooled creates from the heap: the creating factory of message-valued attributes.
#pragma once

#include <string>

#include "messaging/MSGI/IMessage.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace MSGI {

class IMsgFactory : public SERI::IComplexTypeFactory {
public:
    using Creator = IMessage* (*)(bool pooled);
    class IMsgFactoryNotPooled;

    // Creates pooled messages; built on first use.
    static IMsgFactory& getInstance();

    // Stores the creator under the class name; the same name again with another creator, or no
    // creator, is a failed check.
    void registerCreator(const std::string& className, Creator creator);
    // The registered creator, or null.
    Creator findCreator(const std::string& className) const;
    // A new message with no reference, or null with an Error line for a name without creator.
    IMessage* create(const std::string& className) override;

protected:
    explicit IMsgFactory(bool pooled) : m_pooled(pooled) {}

private:
    const bool m_pooled;
};

class IMsgFactory::IMsgFactoryNotPooled : public IMsgFactory {
public:
    // Shares the creators of IMsgFactory::getInstance and creates from the heap.
    static IMsgFactoryNotPooled& getInstance();

private:
    IMsgFactoryNotPooled() : IMsgFactory(false) {}
};

}  // namespace MSGI

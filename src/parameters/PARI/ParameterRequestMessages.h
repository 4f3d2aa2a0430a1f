// The requests addressed to every public parameter set at once: reset to factory (the
// parameters of a scope, a mask of catalogue flag bits, lose TEMP and USER), clear a layer
// (1 USER or 2 TEMP of every member), save (commit TEMP to USER and store) and load (take the
// stored settings again, as after a restore put another settings file in place).
//
//     PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender saver;
//     saver.send();                                 // -1 when the class pool is empty
#pragma once

#include <cstdint>

#include "messaging/MSGI/MessageClass.h"

namespace PARI {

class CMsgPARResetParameterToFactory : public MSGI::TMessage<CMsgPARResetParameterToFactory> {
    QEL_MESSAGE(CMsgPARResetParameterToFactory);

    CMsgPARResetParameterToFactory() = default;
    explicit CMsgPARResetParameterToFactory(std::int32_t scope) : m_scope(scope) {}
    std::int32_t getAppScope() const { return m_scope; }
    void serialize(SERI::ISerContext& context) override;

private:
    std::int32_t m_scope = 0;
};

class CMsgPARClearParameterLayer : public MSGI::TMessage<CMsgPARClearParameterLayer> {
    QEL_MESSAGE(CMsgPARClearParameterLayer);

    CMsgPARClearParameterLayer() = default;
    explicit CMsgPARClearParameterLayer(std::int32_t layer) : m_layer(layer) {}
    std::int32_t getLayer() const { return m_layer; }
    void serialize(SERI::ISerContext& context) override;

private:
    std::int32_t m_layer = 0;
};

class CMsgPARLoadParameterSettings : public MSGI::TMessage<CMsgPARLoadParameterSettings> {
    QEL_MESSAGE(CMsgPARLoadParameterSettings);

    CMsgPARLoadParameterSettings() = default;
};

class CMsgPARSaveParameterSettings : public MSGI::TMessage<CMsgPARSaveParameterSettings> {
    QEL_MESSAGE_CLASS(CMsgPARSaveParameterSettings);

public:
    class CMsgPARSaveParameterSettingsSender;
    using CMsgPARSaveParameterSettingsReceiver = MSGI::TMsgReceiver<CMsgPARSaveParameterSettings>;

    CMsgPARSaveParameterSettings() = default;

    // Registers the creator below in place of the plain one.
    static void registerClass();
    // Like every creator, but a pooled message is refused (none) while the pool is empty.
    static MSGI::IMessage* creator(bool pooled);
};

class CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender
    : public MSGI::TMsgSender<CMsgPARSaveParameterSettings> {
public:
    // The serial number of the request; -1, and nothing sent, while the class pool is empty.
    std::int64_t send();
};

}  // namespace PARI

// The accessory link's messages between its line driver and its interpreter: an external
// application connected or disconnected, and one package in either direction. The package
// travels by counted reference and is not serialised (a message made from text carries none);
// the sent trace shows its bytes in hexadecimal.
#pragma once

#include <string>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/BCPI/CBCPPackage.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace BCPI {

class CMsgBCPAppConnected : public MSGI::TMessage<CMsgBCPAppConnected> {
    QEL_MESSAGE(CMsgBCPAppConnected);

    CMsgBCPAppConnected() = default;
    CMsgBCPAppConnected(std::string app, bool connected) : m_app(std::move(app)), m_connected(connected) {}
    std::string getApp() const { return m_app; }
    bool getConnected() const { return m_connected; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "App", m_app);
        SERI::stream(c, "Connected", m_connected);
    }

private:
    std::string m_app;
    bool m_connected = false;
};

class CMsgBCPPackage : public MSGI::TMessage<CMsgBCPPackage> {
    QEL_MESSAGE(CMsgBCPPackage);

    CMsgBCPPackage() = default;
    explicit CMsgBCPPackage(CBCPPackage* package) : m_package(package) {}
    // A copy of the reference; empty when the message carries no package.
    MMU::CRcPtr<CBCPPackage> getPackage() const { return m_package; }
    // Each byte as "%02X ", then "invalid package" when the package is not valid (or missing).
    void writeTraceText(BTI::ITypedWriter& writer) override;

private:
    MMU::CRcPtr<CBCPPackage> m_package;
};

}  // namespace BCPI

// The I/O-point manager: an ordered map from point names (compared byte by byte) to entries
// that hold the point (not owned) and whether it was registered as a legacy point. It owns the
// entries, never the points, and keeps one name cursor for the enumeration, so one enumeration
// runs at a time.
//
// The program entry calls create right after the framework services and the thread manager,
// before any point is registered; destroy (at the very end, after every producer has
// unregistered) is for tests and a clean exit.
#pragma once

#include <map>
#include <string>

#include "io/IOPI/IIOPointMGR.h"

namespace IOPI {
class IGraphicScreen;
}

namespace IOPMgr {

class CIOPointMGR : public IOPI::IIOPointMGR {
public:
    class CPointEntry {
    public:
        CPointEntry(bool legacy, const std::string& name, IOPI::IIOPoint* point)
            : m_legacy(legacy), m_name(name), m_point(point)
        {
        }
        bool isLegacy() const { return m_legacy; }
        const std::string& getName() const { return m_name; }
        IOPI::IIOPoint* getPoint() const { return m_point; }

    private:
        bool m_legacy;
        std::string m_name;
        IOPI::IIOPoint* m_point;
    };

    CIOPointMGR() = default;
    ~CIOPointMGR() override;
    CIOPointMGR(const CIOPointMGR&) = delete;
    CIOPointMGR& operator=(const CIOPointMGR&) = delete;

    // Makes a manager and makes it the instance (a second create is a failed check).
    static CIOPointMGR* create();
    // Deletes the instance made by create; nothing when there is none.
    static void destroy();

    IOPI::IAnalogInput* getAnalogInput(std::int32_t index) override;
    IOPI::IAnalogOutput* getAnalogOutput(std::int32_t index) override;
    IOPI::IAsyncSerialInputOutput* getAsyncSerialInputOutput(std::int32_t index) override;
    IOPI::IDigitalInput* getDigitalInput(std::int32_t index) override;
    IOPI::IDigitalOutput* getDigitalOutput(std::int32_t index) override;
    std::string getFirstIOPointName() override;
    IOPI::IHardwareTimer* getHardwareTimer(std::int32_t index) override;
    // Unknown: Warning "Unregistred IO-Point '<name>' requested!" and null; legacy: Error
    // "Use of Legacy IO-Point '<name>'" and the point.
    IOPI::IIOPoint* getIOPoint(const std::string& name) override;
    IOPI::IIicDevice* getIicDevice() override;
    IOPI::IMachinePosition* getMachinePosition() override;
    // Skips legacy entries.
    std::string getNextIOPointName() override;
    IOPI::ISpeedMeasuring* getSpeedMeasuring() override;
    IOPI::IStepper* getStepper(std::int32_t index) override;
    IOPI::ITouch* getTouch() override;
    IOPI::IUartDevice* getUartDevice(std::int32_t index) override;
    IOPI::IWatchDog* getWatchDog() override;
    bool existsIOPoint(const std::string& name) override;
    // A name registered already is a failed check; the first registration stays.
    void registerIOPointEx(const std::string& name, IOPI::IIOPoint* point, bool legacy) override;
    void registerIOPoint(const std::string& name, IOPI::IIOPoint* point) override;
    bool unregisterIOPoint(const std::string& name) override;
    // Deprecated.
    IOPI::IGraphicScreen* getGraphicScreen();

private:
    using Registry = std::map<std::string, CPointEntry>;

    // Looks the name up and casts it, with the Error line of a deprecated getter first or last.
    template <class Kind>
    Kind* lookUpDeprecated(const char* method, const char* name, bool errorFirst);

    Registry m_points;
    Registry::iterator m_cursor = m_points.end();
};

}  // namespace IOPMgr

// The sewing log of stitch-regulated sewing: one item per sensor sample while logging is on,
// written when the measurement stops as "PC_CARD\KMTLog<n>.txt" (tab-separated, CR LF, a
// header with the resolutions and the filter-set index, then one line per item) and, per
// sensor, "PC_CARD\KMTLog<n>.exp" and "PC_CARD\KMTLog<n>_Sensor2.exp" (the moving samples as
// two signed bytes each, the stitch records of the .exp format). n starts at the first number
// whose text file is not on the card yet and counts on with every write, so earlier logs stay.
// At most kMaxItems items are kept (about ten minutes of sewing); later ones are dropped with
// one Error trace. Items come from a paged pool of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ASL {

class IKMTSpeedCalculation;

struct CDataLoggerItem {
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // The calculation that decided the speed; not owned, may be null.
    IKMTSpeedCalculation* filter = nullptr;
    std::int32_t needlePosition = 0;
    std::int32_t rpm1 = 0;
    std::int32_t rpm2 = 0;
    std::int32_t currentRpm = 0;
    std::int32_t rpmSensor = 0;
    std::int32_t rpmTarget = 0;
    std::int32_t samplesSensor1 = 0;
    std::int32_t samplesSensor2 = 0;
    std::int32_t stitchLengthUm = 0;
    std::int32_t dx = 0;
    std::int32_t dx2 = 0;
    std::int32_t dy = 0;
    std::int32_t dy2 = 0;
};

class CDataLogger {
public:
    static constexpr std::size_t kMaxItems = 60000;
    static constexpr std::int32_t kFilterSetIdxId = 668;

    CDataLogger();
    ~CDataLogger();
    CDataLogger(const CDataLogger&) = delete;
    CDataLogger& operator=(const CDataLogger&) = delete;

    // The logger owns the item from then on.
    void add(CDataLoggerItem* item);
    void clear();
    void setResolution(float x, float y);
    // Writes the three files (a file that cannot be made is skipped with an Error trace),
    // then counts the file number on; the items stay.
    void write();

    std::int32_t getFileNumber() const { return m_fileNumber; }
    std::size_t getItemCount() const { return m_items.size(); }
    static std::string textFileName(std::int32_t number);

private:
    std::string text() const;
    std::string stitches(bool secondSensor) const;
    void writeFile(const std::string& path, const std::string& content);

    std::int32_t m_fileNumber = 1;
    float m_resolutionX = 0.0F;
    float m_resolutionY = 0.0F;
    std::vector<CDataLoggerItem*> m_items;
    bool m_full = false;
};

}  // namespace ASL

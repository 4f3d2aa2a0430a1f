// The points of the tension calibration ("CCalibrationPointCollection" of "CCalibrationPoint"):
// each names a desired tension in grams and the two parameters in which a run stores the
// stepper position it found ("ParamSteps") and the tension measured there ("ParamGram"). The
// point's position is the value of its steps parameter as last announced, so a run's result
// lives in the parameters, not in the configuration. The collection keeps the file's order,
// which is the order of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace TTAVX1 {

class CCalibrationPoint : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "CCalibrationPoint";

    CCalibrationPoint() = default;
    CCalibrationPoint(double desired, std::string paramSteps, std::string paramGram, double tolerance)
        : m_point(desired), m_paramSteps(std::move(paramSteps)), m_paramGram(std::move(paramGram)), m_tolerance(tolerance)
    {
    }

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 0; }
    void setObjectId(std::uint16_t) override {}

    double getDesiredTension() const { return m_point; }
    double getTolerance() const { return m_tolerance; }
    // The catalogue ids of the two names; a name the catalogue does not hold is a failed check
    // (the configuration is checked with namesAreKnown when it is read).
    std::int32_t getParamStepsId();
    std::int32_t getParamGramId();
    // Both names are in the parameter catalogue.
    bool namesAreKnown() const;
    const std::string& getParamStepsName() const { return m_paramSteps; }
    const std::string& getParamGramName() const { return m_paramGram; }

    // Of the last announced record of the steps parameter, as integers; 0 when it holds no
    // value: its DEFAULT value, its minimum and its maximum.
    std::int32_t getStepsValue();
    std::int32_t getStepsMin();
    std::int32_t getStepsMax();

private:
    enum class EField { Default, Min, Max };
    std::int32_t stepsField(EField field);

    double m_point = 0.0;
    std::string m_paramSteps;
    std::string m_paramGram;
    double m_tolerance = 0.0;
    std::int32_t m_stepsId = -1;
    std::int32_t m_gramId = -1;
};

class CCalibrationPointCollection : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    static constexpr const char* kClassName = "CCalibrationPointCollection";

    CCalibrationPointCollection() = default;
    ~CCalibrationPointCollection() override;
    CCalibrationPointCollection(const CCalibrationPointCollection&) = delete;
    CCalibrationPointCollection& operator=(const CCalibrationPointCollection&) = delete;

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    // Through the global factory, by class name.
    SERI::IComplexType* create(const std::string& typeName) override;

    // Null outside 0 to size - 1.
    CCalibrationPoint* at(std::int32_t index) const;
    std::int32_t size() const { return static_cast<std::int32_t>(m_points.size()); }
    // Takes the point.
    void add(CCalibrationPoint* point) { m_points.push_back(point); }
    void clear();

private:
    std::vector<CCalibrationPoint*> m_points;
    std::uint16_t m_objectId = 0;
};

}  // namespace TTAVX1

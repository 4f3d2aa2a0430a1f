// A reactive object whose statechart is a table (OMStatechart.h). The owner builds its chart
// once in its constructor (makeChart), before it starts its behaviour:
//
//     class CLamp : public OXF::OMTableReactive<CLamp> {
//     public:
//         CLamp() { makeChart(CChart::table()); startBehavior(); }
//     };
#pragma once

#include <memory>

#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMStatechart.h"

namespace OXF {

template <class Owner, class Base = OMReactive>
class OMTableReactive : public Base {
public:
    using Base::Base;

    // Whether the state is active; nothing is before the chart is made or after it is dropped.
    bool isIn(int state) const { return m_chart != nullptr && m_chart->isIn(state); }

    // The current event goes to the chart's rows at once (not through the state objects).
    int rootTakeEvent() override
    {
        if (m_chart == nullptr || this->getRootState() != &m_chart->root()) return Base::rootTakeEvent();
        if (this->isTerminating()) return IOxfReactive::eventNotConsumed;
        return m_chart->dispatch(Base::getCurrentEvent());
    }

protected:
    void makeChart(const OMStatechartTable<Owner>& table)
    {
        m_chart = std::make_unique<OMStatechart<Owner>>(static_cast<Owner&>(*this), table);
        this->setRootState(&m_chart->root());
    }
    OMStatechart<Owner>& chart() const { return *m_chart; }
    // For an owner whose members must outlive its state objects.
    void dropChart() { m_chart.reset(); }

private:
    std::unique_ptr<OMStatechart<Owner>> m_chart;
};

}  // namespace OXF

// The observer interfaces of the embroidery UI: IUIEbyDesignCB for changes of the combined
// design, IUIEbyHoopCB for the hoop model's reports; every operation does nothing by default.
// CUICEbyObserverList keeps observers in the order they were added, each once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace UICEby {

class IUIEbyDesignCB {
public:
    virtual ~IUIEbyDesignCB();
    // kind: 0 general, 1 selected design moved, 2 and 3 detailed rendering on and off, 4 a stop
    // layer's thread replaced.
    virtual void designChanged(bool stitchesChanged, std::int32_t kind);
    virtual void nearestStitchSelected(std::int32_t previousStitch, std::int32_t newStitch, std::int32_t stitchCount);
    virtual void stopLayerSelected(std::int32_t previousLayer, std::int32_t newLayer);
};

class IUIEbyHoopCB {
public:
    // The operations by slot, for the hoop model's notifyHoopCBs.
    enum EOperation : std::int32_t {
        kHoopAttached = 1,
        kHoopTypeChanged,
        kHoopDataChanged,
        kHoopIdle,
        kHoopMovingNotAllowed,
        kNoHoopAttached,
        kHoopPosChanged,
        kHoopMoving,
        kHoopSelectionChanged,
    };

    virtual ~IUIEbyHoopCB();
    virtual void hoopAttached();
    virtual void hoopTypeChanged();
    virtual void hoopDataChanged();
    virtual void hoopIdle();
    virtual void hoopMovingNotAllowed();
    virtual void noHoopAttached();
    virtual void hoopPosChanged();
    virtual void hoopMoving();
    virtual void hoopSelectionChanged();
};

template <class Observer>
class CUICEbyObserverList {
public:
    // False when the observer was already there (or null).
    bool add(Observer* observer)
    {
        if (observer == nullptr || contains(observer)) return false;
        m_observers.push_back(observer);
        return true;
    }
    void remove(Observer* observer) { m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end()); }
    bool contains(Observer* observer) const { return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end(); }
    std::size_t size() const { return m_observers.size(); }
    // Calls the operation on a copy of the list, so that an observer may leave during the call.
    template <class Call>
    void forEach(Call call) const
    {
        const std::vector<Observer*> observers = m_observers;
        for (Observer* observer : observers) {
            if (contains(observer)) call(*observer);
        }
    }

private:
    std::vector<Observer*> m_observers;
};

}  // namespace UICEby

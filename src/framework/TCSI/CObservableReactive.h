// The base of reactive objects whose state can be watched: registered with the observables
// admin for its lifetime, it writes the thread id, its class name and the class of the active
// top-level state of its statechart into a snapshot.
//
//     class CLooper : public TCSI::CObservableReactive {
//     public:
//         explicit CLooper(OXF::OMThread* thread) : OMReactive(thread) { ...; startBehavior(); }
//     };
//
// OMReactive is a virtual base: the most derived class names the thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/OXF/OMReactive.h"
#include "framework/TCSI/IObservable.h"

namespace TCSI {

class CObservableReactive : public IObservable, public virtual OXF::OMReactive {
public:
    CObservableReactive();
    ~CObservableReactive() override;

    // Records the thread and the class name, then starts the statechart.
    bool startBehavior() override;

    // Nothing without a root state; else thread id, class name ("???" before the start) and
    // the active top-level state's class ("not started" before the start or with none).
    void write(BTI::ITypedWriter& writer) override;

private:
    // Set once, on the starting thread, before the started flag is published.
    std::string m_typeName;
    std::uint32_t m_threadId = 0;
    std::atomic<bool> m_started{false};
};

}  // namespace TCSI

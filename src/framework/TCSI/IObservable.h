// An entry of the observables admin: a named value or a reactive object's state that a
// reader (the trace monitor, the UI's observables list) pulls on demand by letting the
// entry write its current state into a typed writer.
#pragma once

namespace BTI {
class ITypedWriter;
}

namespace TCSI {

class IObservable {
public:
    virtual ~IObservable();
    virtual void write(BTI::ITypedWriter& writer) = 0;
};

}  // namespace TCSI

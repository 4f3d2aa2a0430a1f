// The process-wide registry of observables: a value list and a reactive list, in
// registration order. A snapshot writes every entry of a list into a typed writer under
// the admin's lock, so registration waits until a snapshot is complete.
#pragma once

#include <vector>

namespace BTI {
class ITypedWriter;
}

namespace OSSI {
class CMutex;
}

namespace TCSI {

class IObservable;

class CObservablesAdmin {
public:
    // Creates the admin when none exists.
    static void create();
    // The admin; made on first use.
    static CObservablesAdmin& instance();
    // Deletes the admin; a failed check when none exists.
    static void destroy();

    void addObservable(IObservable* observable);
    // Removes the first entry equal to it; nothing when absent.
    void removeObservable(IObservable* observable);
    void addReactive(IObservable* reactive);
    void removeReactive(IObservable* reactive);

    void writeObservables(BTI::ITypedWriter& writer);
    void writeReactives(BTI::ITypedWriter& writer);

private:
    CObservablesAdmin();
    ~CObservablesAdmin();
    CObservablesAdmin(const CObservablesAdmin&) = delete;
    CObservablesAdmin& operator=(const CObservablesAdmin&) = delete;

    void add(std::vector<IObservable*>& list, IObservable* entry);
    void remove(std::vector<IObservable*>& list, IObservable* entry);
    void writeAll(std::vector<IObservable*>& list, BTI::ITypedWriter& writer);

    OSSI::CMutex* m_lock;
    std::vector<IObservable*> m_values;
    std::vector<IObservable*> m_reactives;
};

}  // namespace TCSI

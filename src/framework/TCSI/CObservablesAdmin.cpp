/*
 * Keeps one process-wide registry whose public calls pass either the value list or the reactive
 * list to the same three helpers. The pointer to the admin is atomic and has its own creation
 * lock, while m_lock guards both lists. Entries are bare pointers that the admin does not own, so
 * an object must be removed before it dies.
 */
#include "framework/TCSI/CObservablesAdmin.h"

#include <algorithm>
#include <atomic>

#include "framework/OSSI/CMutex.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/IObservable.h"

namespace TCSI {

namespace {

std::atomic<CObservablesAdmin*> g_admin{nullptr};

// Guards creation and destruction of the admin; never destroyed.
OSSI::CMutex& creationLock()
{
    static OSSI::CMutex* lock = new OSSI::CMutex;
    return *lock;
}

}  // namespace

CObservablesAdmin::CObservablesAdmin() : m_lock(new OSSI::CMutex) {}

CObservablesAdmin::~CObservablesAdmin()
{
    delete m_lock;
}

void CObservablesAdmin::create()
{
    instance();
}

CObservablesAdmin& CObservablesAdmin::instance()
{
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished object, without taking the lock.
    CObservablesAdmin* admin = g_admin.load(std::memory_order_acquire);
    if (admin != nullptr) return *admin;
    OSSI::CMutexGuard guard(creationLock());
    // Another thread may have made the admin while this one waited; a second one would hide the
    // entries of the first.
    admin = g_admin.load(std::memory_order_acquire);
    if (admin == nullptr) {
        admin = new CObservablesAdmin;
        g_admin.store(admin, std::memory_order_release);
    }
    return *admin;
}

void CObservablesAdmin::destroy()
{
    OSSI::CMutexGuard guard(creationLock());
    // Cleared before the delete, so a later instance() makes a new, empty admin. References
    // obtained earlier must no longer be used.
    CObservablesAdmin* admin = g_admin.exchange(nullptr, std::memory_order_acq_rel);
    QEL_ASSERT(admin != nullptr);
    delete admin;
}

void CObservablesAdmin::add(std::vector<IObservable*>& list, IObservable* entry)
{
    QEL_ASSERT(entry != nullptr);
    OSSI::CMutexGuard guard(*m_lock);
    list.push_back(entry);
}

void CObservablesAdmin::remove(std::vector<IObservable*>& list, IObservable* entry)
{
    QEL_ASSERT(entry != nullptr);
    OSSI::CMutexGuard guard(*m_lock);
    // An entry can be absent when the admin it registered with was destroyed and a new one made
    // since.
    auto it = std::find(list.begin(), list.end(), entry);
    if (it != list.end()) list.erase(it);
}

void CObservablesAdmin::writeAll(std::vector<IObservable*>& list, BTI::ITypedWriter& writer)
{
    OSSI::CMutexGuard guard(*m_lock);
    // An entry's write must not add or remove entries, because this loop is still walking the
    // vector.
    for (IObservable* entry : list) entry->write(writer);
}

void CObservablesAdmin::addObservable(IObservable* observable)
{
    add(m_values, observable);
}

void CObservablesAdmin::removeObservable(IObservable* observable)
{
    remove(m_values, observable);
}

void CObservablesAdmin::addReactive(IObservable* reactive)
{
    add(m_reactives, reactive);
}

void CObservablesAdmin::removeReactive(IObservable* reactive)
{
    remove(m_reactives, reactive);
}

void CObservablesAdmin::writeObservables(BTI::ITypedWriter& writer)
{
    writeAll(m_values, writer);
}

void CObservablesAdmin::writeReactives(BTI::ITypedWriter& writer)
{
    writeAll(m_reactives, writer);
}

}  // namespace TCSI

/*
 * Holds the installed finder in an atomic pointer, so it may be set and used on different threads,
 * and calls it anew at each find.
 */
#include "parameters/PARI/IParameterArchive.h"

#include <atomic>

namespace PARI {

namespace {

std::atomic<IParameterArchive::Finder> s_finder{nullptr};

}  // namespace

IParameterArchive::~IParameterArchive() = default;

void IParameterArchive::setFinder(Finder finder)
{
    s_finder.store(finder, std::memory_order_release);
}

IParameterArchive* IParameterArchive::find()
{
    const Finder finder = s_finder.load(std::memory_order_acquire);
    return finder != nullptr ? finder() : nullptr;
}

}  // namespace PARI

/*
 * Keeps the single loader behind a global pointer that create sets and destroy clears, so the two
 * must alternate.
 */
#include "io/IOP/CStandardIOPointLoader.h"

#include "framework/TCSI/Assertion.h"

namespace IOP {

namespace {

CStandardIOPointLoader* g_instance = nullptr;

}  // namespace

void CStandardIOPointLoader::create()
{
    QEL_ASSERT(g_instance == nullptr);
    g_instance = new CStandardIOPointLoader;
}

void CStandardIOPointLoader::destroy()
{
    QEL_ASSERT(g_instance != nullptr);
    delete g_instance;
    // Null again, so getInstance returns no deleted object and a later create passes its check.
    g_instance = nullptr;
}

CStandardIOPointLoader* CStandardIOPointLoader::getInstance()
{
    return g_instance;
}

}  // namespace IOP

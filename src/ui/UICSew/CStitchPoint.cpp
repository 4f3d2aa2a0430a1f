/*
 * Copies, frees, shifts and splices chains of points with loops, so that long patterns cost no
 * stack depth. A null first point counts as an empty chain.
 */
#include "ui/UICSew/CStitchPoint.h"

namespace UICSew {

QEL_DEFINE_PAGED_POOL(CStitchPoint);

CStitchPoint* CStitchPoint::last()
{
    CStitchPoint* p = this;
    while (p->next != nullptr) p = p->next;
    return p;
}

CStitchPoint* CStitchPoint::copyChain(const CStitchPoint* first)
{
    CStitchPoint* head = nullptr;
    CStitchPoint* tail = nullptr;
    for (const CStitchPoint* p = first; p != nullptr; p = p->next) {
        CStitchPoint* c = p->copy();
        if (tail == nullptr) head = c;
        else tail->next = c;
        tail = c;
    }
    return head;
}

void CStitchPoint::freeChain(CStitchPoint* first)
{
    while (first != nullptr) {
        // The successor is read first, because the point is gone after the delete.
        CStitchPoint* next = first->next;
        delete first;
        first = next;
    }
}

void CStitchPoint::moveChain(CStitchPoint* first, std::int32_t dx, std::int32_t dy)
{
    for (CStitchPoint* p = first; p != nullptr; p = p->next) p->move(dx, dy);
}

CStitchPoint* CStitchPoint::insertChainAfter(CStitchPoint* point, CStitchPoint* chain)
{
    if (chain == nullptr) return point;
    CStitchPoint* end = chain->last();
    // The old successor is hooked on before point->next is overwritten, or the rest would be lost.
    // Inserting C-D after A in A-B gives A-C-D-B and answers D.
    end->next = point->next;
    point->next = chain;
    return end;
}

std::int32_t CStitchPoint::countChain(const CStitchPoint* first)
{
    std::int32_t n = 0;
    for (const CStitchPoint* p = first; p != nullptr; p = p->next) ++n;
    return n;
}

}  // namespace UICSew

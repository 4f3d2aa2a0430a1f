/*
 * Defines the visitors' virtual destructors, through which an implementation can be deleted by
 * interface pointer.
 */
#include "persistence/PCC/ICatalogVisitor.h"

namespace PCC {

ICatalogVisitor::~ICatalogVisitor() = default;
IConstCatalogVisitor::~IConstCatalogVisitor() = default;

}  // namespace PCC
